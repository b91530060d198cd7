// The general parameters' table component with its calculated fields, and
// the purge of the record-access history.
#include "ModuloDatos.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// One row of the field lists below, from which CrearParamGenerales makes a field component. It
// holds only constant data, so both lists can be constexpr.
struct TCampoParamGenerales
{
    // Used twice: as the field's name in the table and, after "ParamGenerales", as the name of the
    // component.
    const char *Nombre;
    TFieldType Tipo;
    // The length of a text field; the lists give 0 for numbers and memos.
    int Tamano;
};

// The columns of PARAGENE in the structure file.
constexpr TCampoParamGenerales CamposParamGenerales[] = {
    {"IdRegistro", TFieldType::ftInteger, 0},
    {"RazonSocial", TFieldType::ftString, 100},
    {"CIF", TFieldType::ftString, 20},
    {"Direccion", TFieldType::ftString, 100},
    {"CodigoPostal", TFieldType::ftString, 10},
    {"Poblacion", TFieldType::ftString, 60},
    {"Provincia", TFieldType::ftString, 60},
    {"Telefono", TFieldType::ftString, 30},
    {"FAX", TFieldType::ftString, 30},
    {"PersonaContacto", TFieldType::ftString, 60},
    {"CodigoMonedaBase", TFieldType::ftInteger, 0},
    {"TipoCambioInvertido", TFieldType::ftString, 2},
    {"PlantillaNumericaStd", TFieldType::ftString, 30},
    {"PlantillaNumericaExt", TFieldType::ftMemo, 0},
    {"IVA1", TFieldType::ftFloat, 0},
    {"IVA2", TFieldType::ftFloat, 0},
    {"IVA3", TFieldType::ftFloat, 0},
    {"IVA4", TFieldType::ftFloat, 0},
    {"IVA5", TFieldType::ftFloat, 0},
    {"Recargo1", TFieldType::ftFloat, 0},
    {"Recargo2", TFieldType::ftFloat, 0},
    {"Recargo3", TFieldType::ftFloat, 0},
    {"Recargo4", TFieldType::ftFloat, 0},
    {"Recargo5", TFieldType::ftFloat, 0},
    {"SolicitarCamposUsuario", TFieldType::ftString, 2},
    {"ControlImpresionGeneral", TFieldType::ftString, 100},
    {"SolicitarDialogoImpresora", TFieldType::ftString, 2},
    {"PosicionCertificadoFirma", TFieldType::ftString, 60},
    {"PerfilesCategoriasGA", TFieldType::ftMemo, 0},
    {"CaracterSeparadorCRLF", TFieldType::ftString, 1},
    {"CaracterSeparadorASCII", TFieldType::ftString, 1},
    {"ImprimirRestriccionesListado", TFieldType::ftString, 2},
    {"MargenIzquierdoImpresora", TFieldType::ftInteger, 0},
    {"TipoCombinacionTramas", TFieldType::ftString, 30},
    {"FCompresionListados", TFieldType::ftFloat, 0},
    {"FCompresionTLetraListados", TFieldType::ftFloat, 0},
    {"TipoLetraListados", TFieldType::ftString, 60},
    {"TextoEMailEnvioDocs", TFieldType::ftMemo, 0},
    {"CuentaFromSMTP", TFieldType::ftString, 100},
    {"CuentaSMTPCopiasDocumentos", TFieldType::ftString, 100},
    {"CfgCorreoElectronico", TFieldType::ftMemo, 0},
    {"CfgIAG", TFieldType::ftMemo, 0},
    {"TipoUbicacionCertificado", TFieldType::ftString, 10},
    {"HuellaDigitalCertificado", TFieldType::ftString, 255},
    {"HuellaDigitalCertifSII", TFieldType::ftString, 255},
    {"HuellaDigitalCertifTrans", TFieldType::ftString, 255},
    {"ListarRestricciones", TFieldType::ftString, 2},
    {"FmtVisualizacionPrevia", TFieldType::ftString, 15},
    {"ValidarEntidadSucursal", TFieldType::ftString, 2},
    {"CalendarioDiasFestivos", TFieldType::ftMemo, 0},
    {"CodigoPlaza", TFieldType::ftString, 9},
    {"CodigoProvincia", TFieldType::ftString, 2},
    {"NombreRepresentante", TFieldType::ftString, 40},
    {"CIFRepresentante", TFieldType::ftString, 15},
    {"TituloRepresentante", TFieldType::ftString, 40},
    {"DatosRegistroMercantil", TFieldType::ftString, 255},
    {"DirecCorreoElectronico", TFieldType::ftString, 100},
    {"CodigoEpigrafe", TFieldType::ftString, 7},
    {"PrevisualizacionSinRegla", TFieldType::ftString, 2},
    {"ResolucionImpresosPDF", TFieldType::ftInteger, 0},
    {"DtosCascadaVenta", TFieldType::ftString, 2},
    {"IVARgoFinanciacionVenta", TFieldType::ftString, 2},
    {"TipoIVAPortesVenta", TFieldType::ftSmallint, 0},
    {"PrioridadDtosLineaVenta", TFieldType::ftString, 10},
    {"NumeroDtosLineaVenta", TFieldType::ftSmallint, 0},
    {"IncorporarDAmpliadaVenta", TFieldType::ftString, 2},
    {"TipoPortesVenta", TFieldType::ftString, 10},
    {"PortesPagadosDesdeVenta", TFieldType::ftFloat, 0},
    {"IncluirPortesEnDtosVenta", TFieldType::ftString, 2},
    {"TarifaEnMonedaOriginal", TFieldType::ftString, 2},
    {"TipoComision", TFieldType::ftString, 20},
    {"CantidadUdAltVenta", TFieldType::ftString, 2},
    {"UdAltVentaEnPedido", TFieldType::ftString, 2},
    {"DtosCascadaCompra", TFieldType::ftString, 2},
    {"IVARgoFinanciacionCompra", TFieldType::ftString, 2},
    {"TipoIVAPortesCompra", TFieldType::ftSmallint, 0},
    {"PrioridadDtosLineaCompra", TFieldType::ftString, 10},
    {"NumeroDtosLineaCompra", TFieldType::ftSmallint, 0},
    {"IncorporarDAmpliadaCompra", TFieldType::ftString, 2},
    {"CantidadUdAltCompra", TFieldType::ftString, 2},
    {"CodigoMonedaEuro", TFieldType::ftSmallint, 0},
    {"CodigoMonedaNacional", TFieldType::ftSmallint, 0},
    {"Idiomas", TFieldType::ftMemo, 0},
    {"NombreTercero", TFieldType::ftString, 40},
    {"CIFTercero", TFieldType::ftString, 15},
    {"DireccionTercero", TFieldType::ftString, 100},
    {"CodigoPostalTercero", TFieldType::ftString, 20},
    {"PoblacionTercero", TFieldType::ftString, 40},
    {"ProvinciaTercero", TFieldType::ftString, 40},
    {"NombreOfIntrastat", TFieldType::ftString, 40},
    {"CodigoOfIntrastat", TFieldType::ftString, 8},
    {"DireccionOfIntrastat", TFieldType::ftString, 100},
    {"CodigoPostalOfIntrastat", TFieldType::ftString, 20},
    {"PoblacionOfIntrastat", TFieldType::ftString, 40},
    {"ProvinciaOfIntrastat", TFieldType::ftString, 40},
    {"IntrastatActivado", TFieldType::ftString, 2},
    {"ModoAplicHuellaDigital", TFieldType::ftString, 30},
    {"RangoOfertasWebDesde", TFieldType::ftInteger, 0},
    {"RangoOfertasWebHasta", TFieldType::ftInteger, 0},
    {"RangoClientesWebDesde", TFieldType::ftInteger, 0},
    {"RangoClientesWebHasta", TFieldType::ftInteger, 0},
    {"RangoClientesPWebDesde", TFieldType::ftInteger, 0},
    {"RangoClientesPWebHasta", TFieldType::ftInteger, 0},
    {"MargenBeneficioManoObra", TFieldType::ftFloat, 0},
    {"MargenBeneficioMaterial", TFieldType::ftFloat, 0},
    {"MargenBeneficioExternos", TFieldType::ftFloat, 0},
    {"ModoMargenBeneficio", TFieldType::ftString, 15},
};

// The calculated fields: the tax authority and its regimes.
constexpr TCampoParamGenerales CamposCalculadosParamGenerales[] = {
    {"OrganismoTributario", TFieldType::ftString, 100},
    {"TieneTicketBAI", TFieldType::ftString, 10},
    {"TieneTicketBAITransitorio", TFieldType::ftString, 10},
    {"TieneBATUZ", TFieldType::ftString, 10},
    {"TieneBATUZTransitorio", TFieldType::ftString, 10},
    {"TieneBATUZEnFacturacion", TFieldType::ftString, 10},
    {"TieneSDH", TFieldType::ftString, 10},
    {"TieneLOGSDH", TFieldType::ftString, 10},
    {"TieneDeCA", TFieldType::ftString, 10},
    {"TieneLOGDeCA", TFieldType::ftString, 10},
};

} // namespace

// Works out the regimes from its three texts alone, with no table or session behind it, so the
// same texts give the same answer. The organisation is recognised by words inside its name, with
// case counting. "Bizkaia (T)" sets TicketBAI and BATUZ, both also as transitional, and leaves SDH
// unset.
TRegimenesTributarios CalcularRegimenesTributarios(const QString &Organismo, const QString &CfgOrganismoTributario,
                                                   const QString &CfgTransporte)
{
    TRegimenesTributarios r;
    // The "(T)" mark has no effect by itself: it is combined below with each regime, so "SDH (T)"
    // sets neither of the transitional answers.
    const bool transitorio = Organismo.contains(QLatin1String("(T)"));
    r.OrganismoTributario = Organismo;
    // Bizkaia counts here and again for BATUZ below, so an organisation with BATUZ has TicketBAI
    // as well.
    const bool ticketBAI = Organismo.contains(QLatin1String("Araba")) ||
                           Organismo.contains(QLatin1String("Gipuzkoa")) ||
                           Organismo.contains(QLatin1String("Bizkaia"));
    r.TieneTicketBAI = SiNo(ticketBAI);
    r.TieneTicketBAITransitorio = SiNo(ticketBAI && transitorio);
    // Does not depend on the organisation, unlike TieneBATUZ, which asks for Bizkaia.
    r.TieneBATUZEnFacturacion = SiNo(true);
    const bool batuz = Organismo.contains(QLatin1String("Bizkaia"));
    r.TieneBATUZ = SiNo(batuz);
    r.TieneBATUZTransitorio = SiNo(batuz && transitorio);
    const bool sdh = Organismo.contains(QLatin1String("SDH"));
    r.TieneSDH = SiNo(sdh);
    // With SDH the answer is the text of the LOGSDH parameter as configured, not one made by SiNo;
    // without SDH the configuration is not looked at.
    r.TieneLOGSDH =
        sdh ? ValorParametro(QStringLiteral("LOGSDH"), SeccionTexto(QStringLiteral("SDH"), CfgOrganismoTributario))
            : SiNo(false);
    r.TieneDeCA = SiNo(true);
    // Read for every organisation, from the DeCA section of the transport configuration, and
    // passed on as written there.
    r.TieneLOGDeCA = ValorParametro(QStringLiteral("LOGDeCA"), SeccionTexto(QStringLiteral("DeCA"), CfgTransporte));
    return r;
}

// Gathers the texts CalcularRegimenesTributarios needs: the organisation from the demo setting or
// from the active company's configuration, and the two configurations from PARAFACT. Nothing is
// kept between calls, so a change in those tables is seen the next time it is asked.
TRegimenesTributarios TModuloDatos::RegimenesTributarios()
{
    QString organismo;
    // The demo organisation replaces the company's only when the mode asks for it and one has been
    // set; otherwise the company's configuration is read even in demo mode.
    if (ParametrosAplicacion.ModoDemo.contains(QLatin1String("TicketBAIDemo")) && !OrganismoTributarioDemo.isEmpty()) {
        organismo = OrganismoTributarioDemo;
    } else {
        // The current row of Empresa, placed on the active company when it is elsewhere.
        const TField *codigo =
            Empresa->Active() && !Empresa->IsEmpty() ? Empresa->FindField(QStringLiteral("Codigo")) : nullptr;
        // PosicionarEmpresa is called only when the current row is not the active company, so in
        // the usual case the table does not move. A closed or empty table leaves codigo null and
        // goes the same way. If the company cannot be reached, no field is read from whatever row
        // is current.
        const bool enEmpresa = (codigo && codigo->AsInteger() == SesionAplicacion.CodigoEmpresa) || PosicionarEmpresa();
        const TField *campo = enEmpresa ? Empresa->FindField(QStringLiteral("Configuracion")) : nullptr;
        const QString configuracion = campo ? campo->AsString() : QString();
        // The parameter's name is stored encrypted as well as its value. The name is therefore
        // encrypted to look for it and only the value found is decrypted. This needs
        // EncriptarTextoQVN to give the same text for the same name each time; with a changing
        // result no stored name would match.
        organismo =
            DesencriptarTexto(ValorParametro(EncriptarTextoQVN(QStringLiteral("OrganismoTributario")), configuracion));
    }
    // Decides whether the tax configuration is queried at all, since only an SDH organisation uses
    // it. The transport configuration is always queried. Both put the row with the highest
    // IdRegistro first.
    const bool sdh = organismo.contains(QLatin1String("SDH"));
    return CalcularRegimenesTributarios(
        organismo,
        // The invoicing parameters come with the sales module, which the company may not have.
        sdh ? bd::Valor(QStringLiteral("SELECT CfgOrganismoTributario FROM PARAFACT ORDER BY IdRegistro DESC"), {},
                        bd::SiHayTabla(*Enlace(ConexionDatabase)))
                  .toString()
            : QString(),
        bd::Valor(QStringLiteral("SELECT CfgTransporte FROM PARAFACT ORDER BY IdRegistro DESC"), {},
                  bd::SiHayTabla(*Enlace(ConexionDatabase)))
            .toString());
}

// Fills the calculated fields of the general parameters when the table asks for them, as connected
// in CrearParamGenerales. Each call works the regimes out again, with one or two queries on
// PARAFACT, so it costs more than an ordinary field calculation.
void TModuloDatos::ParamGeneralesCalcFields(TDataSet *DataSet)
{
    if (!DataSet)
        return;
    const TRegimenesTributarios r = RegimenesTributarios();
    // The pointers lead into r, which lives until the end of the method. The names must match
    // those of CamposCalculadosParamGenerales: a calculated field added there and not here would
    // be created but not filled.
    const std::pair<const char *, const QString *> campos[] = {
        {"OrganismoTributario", &r.OrganismoTributario},
        {"TieneTicketBAI", &r.TieneTicketBAI},
        {"TieneTicketBAITransitorio", &r.TieneTicketBAITransitorio},
        {"TieneBATUZ", &r.TieneBATUZ},
        {"TieneBATUZTransitorio", &r.TieneBATUZTransitorio},
        {"TieneBATUZEnFacturacion", &r.TieneBATUZEnFacturacion},
        {"TieneSDH", &r.TieneSDH},
        {"TieneLOGSDH", &r.TieneLOGSDH},
        {"TieneDeCA", &r.TieneDeCA},
        {"TieneLOGDeCA", &r.TieneLOGDeCA},
    };
    // Fields the dataset lacks are passed over, and so is a field of the same name that is not
    // calculated, so a stored column is not overwritten while calculating.
    for (const auto &[nombre, valor] : campos)
        if (TField *campo = DataSet->FindField(QString::fromUtf8(nombre)); campo && campo->Calculated())
            campo->SetAsString(*valor);
}

// Makes the parameters' table component, then its fields from the two lists, then its events. The
// table has to exist first because each field is built on it.
void TModuloDatos::CrearParamGenerales()
{
    ParamGenerales = CrearTabla(QStringLiteral("ParamGenerales"), QStringLiteral("PARAGENE"));
    const auto crear = [this](const TCampoParamGenerales &c, TFieldKind Tipo) {
        // No pointer to the field is kept here; the rest of the code finds it by name with
        // FindField. The component's name carries the table's in front, as in ParamGeneralesCIF,
        // which keeps it apart from another table's CIF.
        auto *campo = new TField(this, ParamGenerales, QString::fromUtf8(c.Nombre), c.Tipo, c.Tamano, Tipo);
        campo->SetName(QStringLiteral("ParamGenerales") + campo->FieldName());
    };
    // The stored columns go first and in list order, so IdRegistro is created before the others
    // and the calculated fields come last.
    for (const TCampoParamGenerales &c : CamposParamGenerales)
        crear(c, TFieldKind::fkData);
    for (const TCampoParamGenerales &c : CamposCalculadosParamGenerales)
        crear(c, TFieldKind::fkCalculated);
    // Done before the post, while the row can still be changed, so the encrypted text is stored in
    // the same write. After the post it would take a second one.
    ParamGenerales->SetBeforePost([](TDataSet *DataSet) {
        // The company's SMTP passwords and the assistant's key are stored
        // encrypted, also those an older installation left in the clear.
        const std::pair<QString, const QStringList *> memos[] = {
            {QStringLiteral("CfgCorreoElectronico"), &ClavesSecretasCorreo()},
            {QStringLiteral("CfgIAG"), &ClavesSecretasIAG()},
        };
        // A table without one of these memos simply skips it.
        for (const auto &[nombre, claves] : memos) {
            if (TField *campo = DataSet->FindField(nombre)) {
                QString memo = campo->AsString();
                // The call works on the local copy, and the field is set only when it answers
                // true. A memo with nothing to encrypt is thus not marked as changed on every
                // post.
                if (CifrarSecretosMemo(memo, *claves))
                    campo->SetAsString(memo);
            }
        }
    });
    // This handler and the next one hold the module's pointer, so the module must live as long as
    // the table can raise its events.
    ParamGenerales->SetAfterPost([this](TDataSet *) { ParamGeneralesAfterPost(); });
    ParamGenerales->SetOnCalcFields([this](TDataSet *DataSet) { ParamGeneralesCalcFields(DataSet); });
}

// Reads the current row and does not open the table. A closed table, one with no rows and an
// unknown field all give the same invalid value, so the parameters must be open before this is
// asked.
QVariant TModuloDatos::ValorParamGenerales(const QString &Campo) const
{
    if (!ParamGenerales || !ParamGenerales->Active() || ParamGenerales->IsEmpty())
        return {};
    const TField *campo = ParamGenerales->FindField(Campo);
    return campo ? campo->Value() : QVariant();
}

QString TModuloDatos::CampoParamGenerales(const QString &Campo)
{
    // The invalid value turns into empty text, so a caller cannot tell an unset parameter from a
    // closed table and needs its own default. DecimalesPrecio, for one, finds no template line in
    // it and answers 2.
    return ValorParamGenerales(Campo).toString();
}

// Deletes the access records older than the configured horizon, which is counted in weeks. With a
// horizon of 4 the limit is 28 days back: on the 30th, the rows before midnight at the start of
// the 2nd go, and those of the 2nd itself stay.
void TModuloDatos::LimpiarHistorialRegistroAccesos()
{
    const int horizonte = ParametrosAplicacion.RegistroAccesoHorizonte;
    // Zero or a negative horizon turns the purge off; without this check 0 would delete everything
    // before today and a negative one would put the limit in the future.
    if (horizonte <= 0)
        return;
    try {
        // The factor is 64 bits wide, so a very large horizon does not overflow an int. The limit
        // is passed as a parameter, which spares writing the date in the server's format.
        bd::Ejecutar(QStringLiteral("DELETE FROM REGACCES WHERE Fecha < ?"),
                     {QDateTime(Clock::Today().addDays(-7LL * horizonte), QTime(0, 0))}, *Enlace(ConexionDatabase));
    } catch (const sql::SqlError &error) {
        // A failed purge is recorded as an incident and the caller goes on; the old rows stay
        // until a later call. Only SQL errors are held here, and other exceptions reach the
        // caller.
        GeneracionIncidenciaAplicacion(QStringLiteral("LimpiarHistorialRegistroAccesos: ") + error.text(), {}, this);
    }
}

} // namespace qvn
