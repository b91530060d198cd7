// The field values of a despatch advice: the note, its customer, the
// company, the current article and container of the work tables; in VDA
// mode most values take the option as their fixed-width mask or picture.
#include "MDOdette.h"
#include "PlantillaEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>

namespace qvn {

namespace {

// Where a text field of the despatch advice comes from.
enum class TOrigenCampoAlbaranEDI
{
    // A row of CLIENTE, read from the database when a field asks for it.
    Cliente,
    // The row already held in AlbaranEDI, so it costs no query.
    Albaran,
    // The general parameters of the company, asked of ModuloDatos.
    Empresa,
    // The current row of the article work table, which the caller positions.
    Articulo,
    // The current row of the container work table, also positioned by the caller.
    Contenedor,
};

// A text field: its column, whether VDA mode masks it, whether it is
// cleaned of the EDI separators, and whether it is cut to 35 characters.
struct TCampoTextoAlbaranEDI
{
    // Compared exactly, case included, with the name in the template.
    const char *Nombre;
    TOrigenCampoAlbaranEDI Origen;
    const char *Columna;
    // Applied in the order clean, cut, mask. The mask works only in VDA mode; the other two work
    // in every mode.
    bool MascaraVDA, Limpio, Corta35;
};

// Short names for the rows below; being constexpr, they also serve as the case labels of the
// switch that reads them.
constexpr auto ClienteDESADV = TOrigenCampoAlbaranEDI::Cliente;
constexpr auto AlbaranDESADV = TOrigenCampoAlbaranEDI::Albaran;
constexpr auto EmpresaDESADV = TOrigenCampoAlbaranEDI::Empresa;
constexpr auto ArticuloDESADV = TOrigenCampoAlbaranEDI::Articulo;
constexpr auto ContenedorDESADV = TOrigenCampoAlbaranEDI::Contenedor;

// The flags of each row are mask, clean and cut. The first row with the name wins, so a repeated
// name would hide the later one. A new row from the customer also needs its column in the SELECT
// of ValorCampoAlbaranEDI, or the field would come out empty. Field and column can differ:
// NumeroMensajeDELFOR reads NumeroMensaje.
const TCampoTextoAlbaranEDI CamposTextoAlbaranEDI[] = {
    {"NombreCliente", ClienteDESADV, "Nombre", true, false, false},
    {"DireccionCliente", ClienteDESADV, "Direccion", true, false, false},
    {"CodigoPostalCliente", ClienteDESADV, "CodigoPostal", true, false, false},
    {"PoblacionCliente", ClienteDESADV, "Poblacion", true, false, false},
    {"ProvinciaCliente", ClienteDESADV, "Provincia", true, false, false},
    {"PaisCliente", ClienteDESADV, "Pais", true, false, false},
    {"CodigoPaisCliente", ClienteDESADV, "CodigoPais", true, false, false},
    {"NombreClienteEnvio", AlbaranDESADV, "Nombre", true, false, false},
    {"NombreEnvio", AlbaranDESADV, "Nombre", true, false, false},
    {"CodigoDireccionEnvio", AlbaranDESADV, "CodigoDireccionEnvio", true, false, false},
    {"CodigoPostalEnvio", AlbaranDESADV, "CodigoPostal", false, false, false},
    {"DireccionEnvio", AlbaranDESADV, "Direccion", false, false, true},
    {"PoblacionEnvio", AlbaranDESADV, "Poblacion", false, false, true},
    {"ProvinciaEnvio", AlbaranDESADV, "Provincia", false, false, true},
    {"PaisEnvio", AlbaranDESADV, "Pais", false, false, true},
    {"CodigoPaisEnvio", AlbaranDESADV, "CodigoPais", false, false, false},
    {"NombreTransportista", AlbaranDESADV, "NombreTransportista", true, false, false},
    {"CIFProveedor", EmpresaDESADV, "CIF", false, false, false},
    {"NombreProveedor", EmpresaDESADV, "RazonSocial", false, false, true},
    {"RazonSocialProveedor", EmpresaDESADV, "RazonSocial", false, false, true},
    {"CodigoPostalProveedor", EmpresaDESADV, "CodigoPostal", false, false, false},
    {"DireccionProveedor", EmpresaDESADV, "Direccion", false, false, true},
    {"PoblacionProveedor", EmpresaDESADV, "Poblacion", false, false, true},
    {"ProvinciaProveedor", EmpresaDESADV, "Provincia", false, false, true},
    {"TelefonoProveedor", EmpresaDESADV, "Telefono", false, false, false},
    {"TipoEnvase", ArticuloDESADV, "TipoEnvase", true, false, false},
    {"DescripcionEnvase", ArticuloDESADV, "DescripcionEnvase", true, false, false},
    {"CodigoEnvase", ArticuloDESADV, "CodigoEnvase", true, false, false},
    {"UnidadMedida", ArticuloDESADV, "UnidadMedida", true, false, false},
    {"CodigoArticulo", ArticuloDESADV, "CodigoArticulo", true, true, false},
    {"CodigoAlternativo", ArticuloDESADV, "CodigoAlternativo", true, true, false},
    {"CodigoEAN", ArticuloDESADV, "CodigoEAN", true, true, false},
    {"DescripcionArticulo", ArticuloDESADV, "DescripcionArticulo", true, true, false},
    {"Version", ArticuloDESADV, "Version", true, true, false},
    {"NumeroEnvases", ArticuloDESADV, "NumeroEnvases", true, false, false},
    {"SuPedido", ArticuloDESADV, "SuPedido", true, true, false},
    {"NumeroMensajeDELFOR", ArticuloDESADV, "NumeroMensaje", false, false, false},
    {"TipoContenedor", ContenedorDESADV, "TipoContenedor", true, false, false},
    {"DescripcionContenedor", ContenedorDESADV, "DescripcionContenedor", true, false, false},
    {"CodigoContenedor", ContenedorDESADV, "CodigoContenedor", true, false, false},
};

// How a number field of the current article is formatted.
enum class TFormaNumeroAlbaranEDI
{
    DecimalOVDA,   // in decimal, or in VDA mode under the option as a picture
    Picture,       // under the option as a number picture
    PicturePunto,  // the same, "," replaced by "."
    MilesVDAPunto, // the same, multiplied by 1000 in VDA mode
    MilesVDA,      // a picture, multiplied by 1000 in VDA mode, "," kept
};

// A number field taken from the current row of the article work table. Name and column are kept
// apart because several fields are called differently from the column they read.
struct TCampoNumeroAlbaranEDI
{
    const char *Nombre;
    const char *Columna;
    TFormaNumeroAlbaranEDI Forma;
};

// Searched after the text fields. NumeroEnvases itself is a text field above, while
// NumeroEnvasesPosicion gives the same column as a number.
const TCampoNumeroAlbaranEDI CamposNumeroAlbaranEDI[] = {
    {"NumeroEnvasesPosicion", "NumeroEnvases", TFormaNumeroAlbaranEDI::DecimalOVDA},
    {"LineaAlbaran", "LineaAlbaran", TFormaNumeroAlbaranEDI::DecimalOVDA},
    {"CantidadPorEnvase", "CantidadPorEnvase", TFormaNumeroAlbaranEDI::MilesVDA},
    {"Cantidad", "Cantidad", TFormaNumeroAlbaranEDI::MilesVDAPunto},
    {"PesoNetoArticulo", "PesoNetoArticulo", TFormaNumeroAlbaranEDI::PicturePunto},
    {"CantidadTotalArticulo", "CantidadTotal", TFormaNumeroAlbaranEDI::MilesVDAPunto},
    {"RegistroPedido", "RegistroPedido", TFormaNumeroAlbaranEDI::Picture},
    {"LineaRegistroPedido", "LineaRegistroPedido", TFormaNumeroAlbaranEDI::Picture},
};

// Reads a column of the current row without failing. A null table, a closed one, one without rows
// or a column that does not exist all give a null value, which turns into empty text. This lets
// header fields be resolved before the work tables are filled.
QVariant ColumnaTablaEDI(const TQVNTable *Tabla, const char *Columna)
{
    // The order matters: the pointer is tested before it is used, and the rows only once the table
    // is known to be open.
    if (!Tabla || !Tabla->Active() || Tabla->IsEmpty())
        return {};
    const TField *campo = Tabla->FindField(QString::fromLatin1(Columna));
    return campo ? campo->StoredValue() : QVariant();
}

// The column name is placed in the SQL text, so it must be a literal of the code and never a value
// from a message or a template.
QString ParametroEDIAlbaran(const char *Columna)
{
    return bd::Valor(QStringLiteral("SELECT TOP 1 %1 FROM PARAODET").arg(QLatin1String(Columna)), {}, bd::SiHayTabla())
        .toString();
}

} // namespace

// Capitals first, then the four characters are removed rather than escaped, so "ab.12+c:3?"
// becomes "AB12C3". The result can be shorter than the stored code.
QString TMDOdette::LimpiarTextoEDI(const QString &Texto)
{
    QString limpio = Texto.toUpper();
    limpio.remove(u'.').remove(u'+').remove(u':').remove(u'?');
    return limpio;
}

// Resolves one template field. It searches the text table, then the number table, then the fields
// with a rule of their own, and returns at the first match. The note must already be in AlbaranEDI
// and both work tables must stand on the row being written, because the method moves neither. What
// varies by label, lot or position arrives as a parameter.
QString TMDOdette::ValorCampoAlbaranEDI(const QString &NombreCampo, const QString &Plantilla,
                                        const QString &TipoMensaje, const QString &FechaLlegada,
                                        const QString &HoraLlegada, const QString &NumeroEtiquetaEnvase,
                                        const QString &NumeroLote, int NumeroPosicion, TQVNTable *Temporal,
                                        TQVNTable *TemporalContenedores)
{
    // This comparison is exact: any other message type takes the plain form of the values.
    const bool vda = TipoMensaje == QLatin1String("VDA");
    // In VDA mode the option is the mask that gives a text its width; in the other modes it is
    // ignored and the value goes out as it is.
    const auto texto = [&](const QString &Valor) { return vda ? Format(Plantilla, Valor) : Valor; };
    // The numeric counterpart of the lambda above: a picture in VDA mode and the bare decimal
    // elsewhere.
    const auto decimalOVDA = [&](const Decimal &Valor) {
        return vda ? FormatFloat(Plantilla, Valor) : Valor.Normalized().ToString();
    };
    const QVariantMap &albaran = AlbaranEDI;
    const auto deAlbaran = [&](const char *Columna) { return albaran.value(QString::fromLatin1(Columna)); };

    // A field with no name still applies its option to an empty text, in every mode, so a mask
    // with a width can produce filler where a fixed-width record needs it.
    if (NombreCampo.isEmpty())
        return Format(Plantilla, QString());
    // A lambda and not a value, so that the query runs only for the fields that need the customer.
    // Each call queries again, so code needing two columns should keep the row.
    const auto cliente = [&] {
        return bd::Fila(QStringLiteral("SELECT CadenaConexionEDI, CodigoProveedor, Nombre, RazonSocial, Direccion, "
                                       "CodigoPostal, Poblacion, Provincia, Pais, CodigoPais, CIF FROM CLIENTE "
                                       "WHERE Codigo = ?"),
                        {deAlbaran("CodigoCliente")});
    };
    for (const TCampoTextoAlbaranEDI &campo : CamposTextoAlbaranEDI) {
        if (NombreCampo != QLatin1String(campo.Nombre))
            continue;
        const QString columna = QString::fromLatin1(campo.Columna);
        QString valor;
        switch (campo.Origen) {
        case ClienteDESADV:
            // Only the columns named in the query above can be found here.
            valor = cliente().value(columna).toString();
            break;
        case AlbaranDESADV:
            valor = albaran.value(columna).toString();
            break;
        case EmpresaDESADV:
            // The company's data comes back as text, ready for the steps below.
            valor = ModuloDatos->CampoParamGenerales(columna);
            break;
        case ArticuloDESADV:
            // Empty when the table has no current row, so a template can name article fields in
            // any section.
            valor = ColumnaTablaEDI(Temporal, campo.Columna).toString();
            break;
        case ContenedorDESADV:
            valor = ColumnaTablaEDI(TemporalContenedores, campo.Columna).toString();
            break;
        }
        // Cleaning goes before the cut, so that removed characters would not use up part of the
        // 35.
        if (campo.Limpio)
            valor = LimpiarTextoEDI(valor);
        if (campo.Corta35)
            valor = valor.left(35);
        // The mask comes last so that it sets the final width of the text.
        return campo.MascaraVDA ? texto(valor) : valor;
    }
    for (const TCampoNumeroAlbaranEDI &campo : CamposNumeroAlbaranEDI) {
        if (NombreCampo != QLatin1String(campo.Nombre))
            continue;
        // The raw value is kept beside the decimal because one of the forms writes the column's
        // own text.
        const QVariant columna = ColumnaTablaEDI(Temporal, campo.Columna);
        Decimal valor = DecimalEDI(columna);
        switch (campo.Forma) {
        case TFormaNumeroAlbaranEDI::DecimalOVDA:
            // Outside VDA mode the option plays no part and the column's text is written as
            // stored.
            return vda ? FormatFloat(Plantilla, valor) : columna.toString();
        case TFormaNumeroAlbaranEDI::Picture:
            // The picture applies in every mode here, and a comma it produces is kept.
            return FormatFloat(Plantilla, valor);
        case TFormaNumeroAlbaranEDI::PicturePunto:
            return FormatFloat(Plantilla, valor).replace(u',', u'.');
        case TFormaNumeroAlbaranEDI::MilesVDA:
        case TFormaNumeroAlbaranEDI::MilesVDAPunto: {
            // VDA quantities go out in thousandths, so 12.5 becomes 12500 before the picture is
            // applied; in the other modes the picture receives 12.5. Scaling after formatting
            // would lose the decimals the picture rounds away.
            if (vda)
                valor *= Decimal(1000);
            QString numero = FormatFloat(Plantilla, valor);
            // The two forms share the scaling and differ only in whether a comma becomes a point.
            return campo.Forma == TFormaNumeroAlbaranEDI::MilesVDAPunto ? numero.replace(u',', u'.') : numero;
        }
        }
    }
    if (NombreCampo == QLatin1String("BuzonEmisor"))
        return texto(ParametroEDIAlbaran("NumeroBuzonPVA"));
    // The mailbox of the receiver is found through the connection text of the customer, which
    // costs one query for the customer and then the lookup.
    if (NombreCampo == QLatin1String("BuzonReceptor"))
        return texto(ValorParametro(QStringLiteral("NumeroBuzonPVA"),
                                    cliente().value(QStringLiteral("CadenaConexionEDI")).toString()));
    if (NombreCampo == QLatin1String("NombreEmisor"))
        return texto(ParametroEDIAlbaran("DireccionRemitente"));
    if (NombreCampo == QLatin1String("RazonSocialCliente")) {
        // The row is kept because two of its columns may be needed, and calling the lambda twice
        // would query twice.
        const QVariantMap fila = cliente();
        const QString razon = fila.value(QStringLiteral("RazonSocial")).toString();
        return texto(razon.isEmpty() ? fila.value(QStringLiteral("Nombre")).toString() : razon);
    }
    // The delivery party comes from the note and is never masked, even in VDA mode, unlike the
    // business name of the customer above.
    if (NombreCampo == QLatin1String("RazonSocialEnvio")) {
        const QString razon = deAlbaran("RazonSocial").toString();
        return razon.isEmpty() ? deAlbaran("Nombre").toString() : razon;
    }
    // The option is handed on to CodigoProveedorEDI and not applied as a mask here.
    if (NombreCampo == QLatin1String("CodigoProveedor"))
        return CodigoProveedorEDI(cliente().value(QStringLiteral("CodigoProveedor")).toString(), Plantilla, false);
    // Messages are not numbered by the company: the customer's references are the note and its orders.
    if (NombreCampo == QLatin1String("NumeroMensaje") || NombreCampo == QLatin1String("NumeroUltimoMensaje"))
        return FormatFloat(Plantilla, Decimal(0));
    // The moment the field is resolved, not the date of the note.
    if (NombreCampo == QLatin1String("FechaMensaje"))
        return FormatDateTime(Plantilla, Now());
    if (NombreCampo == QLatin1String("FechaAlbaran"))
        return FechaOpcionEDI(deAlbaran("Fecha"), Plantilla);
    if (NombreCampo == QLatin1String("HoraAlbaran"))
        return FechaOpcionEDI(deAlbaran("Hora"), Plantilla);
    // With no option the number is written plainly in every mode. With one, VDA mode reads it as a
    // number picture and the other modes as a format string, so the same option is not
    // interchangeable between them.
    if (NombreCampo == QLatin1String("NumeroAlbaran")) {
        const qint64 numero = deAlbaran("NumeroAlbaran").toLongLong();
        if (Plantilla.isEmpty())
            return QString::number(numero);
        return vda ? FormatFloat(Plantilla, Decimal(numero)) : Format(Plantilla, numero);
    }
    // The arrival date and time come from the caller as text; they are parsed first so that the
    // option can set their layout.
    if (NombreCampo == QLatin1String("FechaLlegada"))
        return FormatDateTime(Plantilla, StrToDate(FechaLlegada));
    if (NombreCampo == QLatin1String("HoraLlegada"))
        return FormatDateTime(Plantilla, StrToTime(HoraLlegada));
    // The weights of the note go through NumeroPuntoEDI, while the package count below is
    // formatted with the picture alone.
    if (NombreCampo == QLatin1String("PesoBrutoAlbaran"))
        return NumeroPuntoEDI(deAlbaran("PesoBruto"), Plantilla);
    if (NombreCampo == QLatin1String("PesoNetoAlbaran"))
        return NumeroPuntoEDI(deAlbaran("PesoNeto"), Plantilla);
    if (NombreCampo == QLatin1String("NumeroBultosAlbaran"))
        return FormatFloat(Plantilla, DecimalEDI(deAlbaran("NumeroBultos")));
    if (NombreCampo == QLatin1String("CodigoCliente"))
        return FormatFloat(Plantilla, DecimalEDI(deAlbaran("CodigoCliente")));
    // The caller keeps this counter; it is not read from any table.
    if (NombreCampo == QLatin1String("NumeroPosicion"))
        return decimalOVDA(Decimal(NumeroPosicion));
    // The label and lot are given by the caller, so they can change while the work tables stay on
    // the same row.
    if (NombreCampo == QLatin1String("NumeroEtiqueta"))
        return texto(NumeroEtiquetaEnvase);
    if (NombreCampo == QLatin1String("NumeroLote"))
        return texto(NumeroLote);
    // The dates of the order behind the current article, taken from the work table and not from
    // the note.
    if (NombreCampo == QLatin1String("FechaRegistroPedido"))
        return FechaOpcionEDI(ColumnaTablaEDI(Temporal, "FechaRegistroPedido"), Plantilla);
    if (NombreCampo == QLatin1String("FechaMensajePedido"))
        return FechaOpcionEDI(ColumnaTablaEDI(Temporal, "FechaMensajePedido"), Plantilla);
    // The first and last package of the current line. Packages 101 to 104 give 101 for Desde and
    // 104 for Hasta.
    if (NombreCampo == QLatin1String("DesdeNumeroEnvase") || NombreCampo == QLatin1String("HastaNumeroEnvase")) {
        // The initial is enough to tell the two names apart, because the test above lets no others
        // in. The function name is one of two constants, so it can go into the SQL text.
        const QString funcion = NombreCampo.startsWith(u'D') ? QStringLiteral("MIN") : QStringLiteral("MAX");
        // Note and line are taken from the work table row and not from AlbaranEDI, so the packages
        // are those of the article being written.
        return texto(bd::Valor(QStringLiteral("SELECT %1(NumeroEnvase) FROM LPACKING WHERE NumeroAlbaran = ? "
                                              "AND LineaAlbaran = ?")
                                   .arg(funcion),
                               {ColumnaTablaEDI(Temporal, "NumeroAlbaran"), ColumnaTablaEDI(Temporal, "LineaAlbaran")},
                               bd::SiHayTabla())
                         .toString());
    }
    // Follows the same rule as the plain decimals of the number table, but reads the container
    // table, which that loop does not consult.
    if (NombreCampo == QLatin1String("NumeroContenedoresPosicion")) {
        const QVariant contenedores = ColumnaTablaEDI(TemporalContenedores, "NumeroContenedores");
        return vda ? FormatFloat(Plantilla, DecimalEDI(contenedores)) : contenedores.toString();
    }
    // An unknown name is returned as it stands, without applying the option.
    return NombreCampo;
}

} // namespace qvn
