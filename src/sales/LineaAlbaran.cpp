/*
 * Applies the rules for filling in, checking, pricing, posting and deleting a sales note's header
 * and lines. A header gets its number and defaults from the series and the customer, and is
 * validated as a whole or one control at a time. A line is validated and then calculated from its
 * article, with CamposModificados and DatosAnteriores2 telling what was edited. The posting hooks
 * run in pairs around the write: the one before replaces the stock movements, and the one after
 * updates orders, eco-tax lines, freight and work orders. The hooks return an empty text to go on,
 * or the reason for stopping.
 */
#include "LineaAlbaran.h"

#include "ImportacionPedidos.h"
#include "LineasImpuestoEcologico.h"
#include "MDFacturacion.h"
#include "MovimientosAlbaran.h"
#include "SentenciasVentas.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/IdentificadoresFiscales.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDPedidos.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

#include <QDate>

namespace qvn {

using namespace ventas;

namespace {

// Reads a missing field and a null field alike as zero, so the arithmetic and the IsZero tests
// below need no null checks of their own.
Decimal CifraCampo(const TField *Campo)
{
    return Campo && !Campo->IsNull() ? Campo->AsBCD() : Decimal();
}

// The value of a row read with the one row helpers, by its column's name.
QVariant Valor(const QVariantMap &Fila, const char *Columna)
{
    // A column the row lacks, or a row that was not found and is therefore empty, gives an invalid
    // QVariant. That converts to an empty text or to 0, which is why callers often chain toString
    // or toInt without testing the row first.
    return Fila.value(QString::fromUtf8(Columna));
}

// Reads a parameter of the invoicing module, trimmed. Without that module the text is empty, so a
// comparison with "SI" fails and the option counts as switched off.
QString Parametro(const char *Nombre)
{
    return MDFacturacion ? MDFacturacion->Parametro(QString::fromUtf8(Nombre)).trimmed() : QString();
}

// The same reading for the general parameters, which come from ModuloDatos instead of
// MDFacturacion; here too a missing module leaves an empty text.
QString ParametroGeneralLinea(const char *Nombre)
{
    return ModuloDatos ? ModuloDatos->CampoParamGenerales(QString::fromUtf8(Nombre)).trimmed() : QString();
}

// A row of a table of a module that may not be installed: without the table
// every value is taken as existing, so no check refuses for its absence.
bool Existe(const char *Tabla, const QString &Sentencia, const QVariant &Valor)
{
    // ExisteTabla is asked first, so the query does not run when the table is missing and the
    // answer is then true.
    return !ExisteTabla(QString::fromUtf8(Tabla)) || !bd::Fila(Sentencia, {Valor}, bd::SiHayTabla()).isEmpty();
}

// Where the text names a work order ("OT:" + number), its number; 0 when none.
int OrdenTrabajo(const QString &Texto)
{
    // The lines are searched from the last to the first, and the first hit decides. With "OT:12"
    // on one line and "OT: 45-B" on a later one the result is 45: spaces after the colon are
    // skipped and the digits stop at the hyphen.
    const QStringList lineas = LineasDeTexto(Texto);
    for (auto it = lineas.crbegin(); it != lineas.crend(); ++it) {
        const qsizetype inicio = it->indexOf(QStringLiteral("OT:"));
        if (inicio < 0)
            continue;
        QString cifras;
        for (const QChar c : it->mid(inicio + 3).trimmed()) {
            if (!c.isDigit())
                break;
            cifras += c;
        }
        // A mark with no digits after it gives 0, as does a number too large for an int. Earlier
        // lines are not tried in that case.
        return cifras.toInt();
    }
    return 0;
}

// Adds or removes "note/line" in the work order's list of note lines. The
// list is written at most three times: a lasting failure is the reason.
QString ActualizarAlbaranesOrdenTrabajo(const QString &Texto, int NumeroAlbaran, bool Insertar, int Linea)
{
    // Nothing to do counts as success: a text that names no order, an installation without ORDENF
    // and an order that does not exist all return an empty text. Only a database error that lasts
    // through the three attempts returns a reason.
    const int orden = OrdenTrabajo(Texto);
    if (orden == 0 || !ExisteTabla(QStringLiteral("ORDENF")))
        return {};
    const QString entrada = QString::number(NumeroAlbaran) + u'/' + QString::number(Linea);
    QString motivo;
    for (int intento = 0; intento < 3; ++intento) {
        try {
            // The list is read again on each attempt, so a retry starts from what the table holds
            // at that moment and not from a copy read before the failure.
            const QVariantMap fila = bd::Fila(
                QStringLiteral("SELECT NumeroOrden, NumeroAlbaran FROM ORDENF WHERE NumeroOrden = ?"), {orden});
            if (fila.isEmpty())
                return {};
            QStringList lista = LineasDeTexto(Valor(fila, "NumeroAlbaran").toString());
            lista.removeAll(QString());
            // The entry is taken out before it may be added, so the call can be repeated without
            // duplicates. Adding "300/2" to a list that already has it leaves it there once, at
            // the end.
            lista.removeAll(entrada);
            if (Insertar)
                lista << entrada;
            bd::Ejecutar(QStringLiteral("UPDATE ORDENF SET NumeroAlbaran = ? WHERE NumeroOrden = ?"),
                         {lista.join(QStringLiteral("\r\n")), orden});
            return {};
        } catch (const sql::SqlError &e) {
            // Only sql::SqlError leads to another attempt; any other exception leaves the function
            // at once. The text kept is that of the latest failure.
            motivo = e.text();
        }
    }
    return QStringLiteral("¡No ha sido posible actualizar los albaranes de la Orden de Trabajo ") +
           QString::number(orden) + QStringLiteral("! Motivo: ") + motivo;
}

// The stand-in of the rectified-invoice check of the accounting module: each
// invoice of the list exists and is the customer's.
const QString CamposMovimiento = QStringLiteral("CodigoAlmacenSalida;CodigoArticulo;Version;NumeroLote;Cantidad;"
                                                "Cantidad2;Ubicacion");

// A date or time field as the movement takes it: to the second, on the workstation's clock.
QDateTime Momento(const TField *Campo)
{
    // A null field gives an invalid QDateTime. Otherwise the value is built again from its date,
    // hour, minute and second, which drops the milliseconds.
    if (Campo->IsNull())
        return {};
    const QDateTime valor = Campo->AsDateTime();
    const QTime hora = valor.time();
    return QDateTime(valor.date(), QTime(hora.hour(), hora.minute(), hora.second()));
}

// The line's stock movement: the line's own values and its note's.
TMDFacturacion::TMovimientoLinea MovimientoLinea(const TQVNTable &Cabecera, const TQVNTable &Lineas)
{
    // Two short readers keep the sources apart: c takes from the note's header and l from the
    // line. The entry warehouse, date, time, customer and note number come from the header, the
    // rest from the line, so the header has to be on the line's own note when this runs.
    const auto c = [&Cabecera](const char *Campo) { return Cabecera.FieldByName(QString::fromLatin1(Campo)); };
    const auto l = [&Lineas](const char *Campo) { return Lineas.FieldByName(QString::fromLatin1(Campo)); };
    TMDFacturacion::TMovimientoLinea movimiento;
    movimiento.CodigoArticulo = l("CodigoArticulo")->AsString();
    movimiento.CodigoAlmacenSalida = l("CodigoAlmacenSalida")->AsString();
    movimiento.CodigoAlmacenEntrada = c("CodigoAlmacenEntrada")->AsString();
    movimiento.NumeroLote = l("NumeroLote")->AsString();
    movimiento.Version = l("Version")->AsString();
    movimiento.Ubicacion = l("Ubicacion")->AsString();
    movimiento.Fecha = Momento(c("Fecha"));
    movimiento.Hora = Momento(c("Hora"));
    movimiento.CodigoCliente = c("CodigoCliente")->AsInteger();
    movimiento.NumeroAlbaran = c("NumeroAlbaran")->AsInteger();
    movimiento.Linea = l("Linea")->AsInteger();
    movimiento.Cantidad = CifraCampo(l("Cantidad")).Normalized();
    movimiento.Cantidad2 = CifraCampo(l("Cantidad2")).Normalized();
    movimiento.Importe = CifraCampo(l("Importe")).Normalized();
    return movimiento;
}

} // namespace

int TReglasAlbaran::NumeroAlbaran() const
{
    return C("NumeroAlbaran")->AsInteger();
}

int TReglasAlbaran::Cliente() const
{
    return C("CodigoCliente")->AsInteger();
}

// Gives the customer's Origen, which the VAT and rectified-invoice checks search for words such as
// "Intracomunitario". While all the lines are being posted again the value is read once and kept;
// outside that it is queried on each call, because the customer of the note may change.
QString TReglasAlbaran::Origen() const
{
    if (HayQueModificarLinea && origenRegrabacion_)
        return *origenRegrabacion_;
    const QString origen =
        Valor(bd::Fila(QStringLiteral("SELECT Origen FROM CLIENTE WHERE Codigo = ?"), {Cliente()}), "Origen")
            .toString()
            .trimmed();
    if (HayQueModificarLinea)
        origenRegrabacion_ = origen;
    return origen;
}

QString TReglasAlbaran::ModalidadSerie() const
{
    return MDFacturacion ? MDFacturacion->CalculaModalidadIVASerie(NumeroAlbaran()) : QString();
}

// Tells whether the note, with Linea 0, or one of its lines is already invoiced. During a re-post
// the invoiced lines are read in one query and later calls look them up in that set; a call for
// the whole note still goes to the module. A line counts when it has a final or a provisional
// invoice number above zero.
bool TReglasAlbaran::Facturado(int Linea) const
{
    if (!MDFacturacion)
        return false;
    if (Linea == 0 || !HayQueModificarLinea)
        return MDFacturacion->EsAlbaranFacturado(NumeroAlbaran(), Linea);
    if (!facturadasRegrabacion_) {
        // The set is created before the query fills it, so a note with no invoiced lines leaves an
        // empty set, which still counts as read and saves repeating the query.
        facturadasRegrabacion_.emplace();
        for (const QVariantMap &fila :
             bd::Filas(QStringLiteral("SELECT Linea FROM LALBARAN WHERE NumeroAlbaran = ? AND (NumeroFactura > 0 OR "
                                      "NumeroFacturaProvisional > 0)"),
                       {NumeroAlbaran()}))
            facturadasRegrabacion_->insert(Valor(fila, "Linea").toInt());
    }
    return facturadasRegrabacion_->contains(Linea);
}

// Opens a re-post of the note's lines. Both caches are emptied here so that the first question in
// the run reads current data, and HayQueModificarLinea makes Origen and Facturado start keeping
// their answers. TerminarRegrabacion has to follow, or later calls would go on using the kept
// answers.
void TReglasAlbaran::IniciarRegrabacion()
{
    HayQueModificarLinea = true;
    origenRegrabacion_.reset();
    facturadasRegrabacion_.reset();
}

// Leaves the re-post mode and drops the kept answers, so the next calls read the database again.
// Posting a single line then goes back to assigning freight by itself, which DespuesDeGrabarLinea
// skips while the flag is set.
void TReglasAlbaran::TerminarRegrabacion()
{
    HayQueModificarLinea = false;
    origenRegrabacion_.reset();
    facturadasRegrabacion_.reset();
}

// ---- header ----

bool TReglasAlbaran::NumeroDeSerie(const QString &Codigo, int &Numero)
{
    // A code that is not a whole number skips the query and ends like an unknown series. A new
    // number is requested only once the series row has been found.
    bool entero = false;
    const int serie = Codigo.trimmed().toInt(&entero);
    const QVariantMap fila =
        entero ? bd::Fila(QStringLiteral("SELECT Codigo, FormaPago, ModalidadIVA FROM SERIE WHERE Codigo = ?"), {serie})
               : QVariantMap();
    Numero = fila.isEmpty() || !MDFacturacion ? -1 : MDFacturacion->NuevoNumeroAlbaran(serie);
    if (Numero == -1) {
        MensajeAviso(QStringLiteral("¡ No existe la Serie !"));
        return false;
    }
    // These two members are set only on success, so a refused code leaves the values of the
    // previous series. DefectosCliente reads both, for the form of payment and the freight taxes,
    // so the series has to be settled before the customer's defaults are applied.
    FormaPagoSerie = Valor(fila, "FormaPago").toInt();
    ModalidadIVASerie = Valor(fila, "ModalidadIVA").toString().trimmed();
    return true;
}

// Fills the header from the customer's row, then lets more specific sources override parts of it:
// the series for the form of payment and shipping address 1 for the name and address. It returns
// false, with the header untouched, when the customer does not exist. Silencioso hides only that
// message; the customer's own notice text is still passed to MostrarAviso.
bool TReglasAlbaran::DefectosCliente(int CodigoCliente, bool Silencioso)
{
    const QVariantMap cliente = bd::Fila(QStringLiteral("SELECT * FROM CLIENTE WHERE Codigo = ?"), {CodigoCliente});
    if (cliente.isEmpty()) {
        if (!Silencioso)
            MensajeAviso(QStringLiteral("¡ No existe el cliente !"));
        return false;
    }
    MostrarAviso(QStringLiteral("Aviso de Albarán:"), Valor(cliente, "TextoAviso").toString());
    for (const char *campo : {"CodigoAgrupacion",
                              "DtoComercial",
                              "DtoPPago",
                              "RgoFinanciacion",
                              "PorcentajeRetencionIRPF",
                              "CodigoTransporte",
                              "CodigoReexpedidor",
                              "CodigoEntidad",
                              "CodigoSucursal",
                              "DigitosControl",
                              "NumeroCuenta",
                              "CodigoIBAN",
                              "CodigoSWIFT",
                              "CodigoAgente",
                              "CodigoResponsableCuenta",
                              "Nombre",
                              "RazonSocial",
                              "Direccion",
                              "CodigoPostal",
                              "Poblacion",
                              "Provincia",
                              "Pais",
                              "CodigoPais",
                              "CIF",
                              "Reexpedidor",
                              "Incoterms",
                              "CodigoMoneda"})
        if (cliente.contains(QString::fromUtf8(campo)))
            C(campo)->SetValue(Valor(cliente, campo));
    // The special discount and the rectified invoice are reset and not copied, so values left by a
    // customer chosen earlier do not stay on the note.
    C("DtoEspecial")->SetAsInteger(0);
    // The series' form of payment wins when it has one; 0 means the series sets none and the
    // customer's is used.
    if (FormaPagoSerie != 0)
        C("CodigoFPago")->SetAsInteger(FormaPagoSerie);
    else
        C("CodigoFPago")->SetValue(Valor(cliente, "CodigoFPago"));
    C("NumeroFacturaRectificada")->SetAsString(QString());

    // The lowest shipping address is copied only when it is address 1.
    const QVariantMap envio =
        bd::Fila(QStringLiteral("SELECT MIN(CodigoDireccion) AS Codigo FROM DIRCCION WHERE CodigoCliente = ? "
                                "AND Tipo = 'Envio'"),
                 {CodigoCliente}, bd::SiHayTabla());
    // MIN over no rows gives a null, which becomes an empty text and then 0, so a customer without
    // shipping addresses falls through the test below with the address code left empty.
    const QString direccion = Valor(envio, "Codigo").toString().trimmed();
    C("CodigoDireccionEnvio")->SetAsString(QString());
    if (direccion.toInt() == 1) {
        const QVariantMap fila = bd::Fila(QStringLiteral("SELECT * FROM DIRCCION WHERE CodigoCliente = ? AND "
                                                         "Tipo = 'Envio' AND CodigoDireccion = ?"),
                                          {CodigoCliente, direccion}, bd::SiHayTabla());
        C("CodigoDireccionEnvio")->SetAsString(direccion);
        // This runs after the customer's own fields were copied, and replaces the same name and
        // address fields with those of the shipping address. Fields outside this list, such as CIF
        // or the bank account, stay the customer's.
        for (const char *campo :
             {"Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "CodigoPais"})
            if (fila.contains(QString::fromUtf8(campo)))
                C(campo)->SetValue(Valor(fila, campo));
    }

    const QString portesCliente = Valor(cliente, "TipoPortes").toString().trimmed();
    // The customer's freight type comes first and the general parameter fills in when it is empty.
    // The amount below depends on the customer's own text, so a general default of "En Factura"
    // does not bring the customer's default amount.
    C("TipoPortes")->SetAsString(portesCliente.isEmpty() ? ParametroGeneralLinea("TipoPortesVenta") : portesCliente);
    if (portesCliente == u"En Factura")
        C("ImportePortes")->SetValue(Valor(cliente, "ImportePortesPorDefecto"));
    if (MDAlmacen) {
        C("PorcentajeIVAPortes")->SetAsBCD(MDAlmacen->PorcentajeIVAPortes(CodigoCliente, ModalidadIVASerie));
        C("PorcentajeRgoPortes")->SetAsBCD(MDAlmacen->PorcentajeRgoPortes(CodigoCliente, ModalidadIVASerie));
    }
    // The note's rate is taken from the customer's currency. An unknown currency or a null rate
    // gives 1, which keeps the header from being left without a rate for the later conversions.
    const QVariant cambio = Valor(bd::Fila(QStringLiteral("SELECT Cambio FROM MONEDA WHERE Codigo = ?"),
                                           {Valor(cliente, "CodigoMoneda").toInt()}),
                                  "Cambio");
    C("Cambio")->SetValue(cambio.isValid() && !cambio.isNull() ? cambio : QVariant(1));
    if (const QString consignacion = Valor(cliente, "CodigoAlmacenConsignacion").toString().trimmed();
        !consignacion.isEmpty())
        C("CodigoAlmacenEntrada")->SetAsString(consignacion);
    return true;
}

// Tidies a comma-separated list of invoice numbers. The replacement is repeated because one pass
// only halves a run of commas: "1,,,2," becomes "1,,2,", then "1,2,", and the final cut gives
// "1,2". After the loop there can be at most one comma at the end; one at the start is kept.
QString TReglasAlbaran::LimpiarFacturasRectificadas(const QString &Lista)
{
    QString texto = Lista;
    while (texto.contains(QStringLiteral(",,")))
        texto.replace(QStringLiteral(",,"), QStringLiteral(","));
    if (texto.endsWith(u','))
        texto.chop(1);
    return texto;
}

// An empty Control checks the whole header before posting; otherwise Control is the name of the
// edit control being left, and only the checks tied to it run, plus the bank account warning. A
// failure does not stop the method, so the user is told of several problems in one call.
bool TReglasAlbaran::ValidacionCabecera(const QString &Control)
{
    const bool todo = Control.isEmpty();
    const auto es = [&](const char *Nombre) { return todo || Control == QString::fromUtf8(Nombre); };
    bool valido = true;
    const auto falla = [&](const QString &Aviso) {
        MensajeAviso(Aviso);
        valido = false;
    };

    if (es("EditFecha") && C("Fecha")->AsDateTime().date() < QDate(1990, 1, 1))
        falla(QStringLiteral("¡La Fecha no es válida!"));

    // The four parts of the account are joined into one text for the check digits. A wrong account
    // only warns and leaves valido as it was, so the header can still be posted with it.
    const QString ccc = C("CodigoEntidad")->AsString().trimmed() + C("CodigoSucursal")->AsString().trimmed() +
                        C("DigitosControl")->AsString().trimmed() + C("NumeroCuenta")->AsString().trimmed();
    const auto comprobarCCC = [&] {
        if (!DigitosControlCCC(ccc))
            MensajeAviso(QStringLiteral("¡La CCC (Entidad-Sucursal-DC-Numero de Cuenta) no es válida!"));
    };
    if (es("EditNumeroCuenta"))
        comprobarCCC();

    // A local copy is kept because the check on the whole header further down needs the same list
    // after its spaces have been removed.
    QString rectificadas = C("NumeroFacturaRectificada")->AsString();
    if (es("EditNumeroFacturaRectificada")) {
        if (!rectificadas.trimmed().isEmpty()) {
            rectificadas.remove(u' ');
            C("NumeroFacturaRectificada")->SetAsString(rectificadas);
            // An intra-community note's amounts must add up to its total.
            const QString origen = Origen();
            // The totals start at zero and are calculated only for an intra-community customer, so
            // for other customers the check receives a total of 0.
            TTotalesAlbaran totales{};
            if (origen.contains(QStringLiteral("Intracomunitario")) && MDFacturacion)
                MDFacturacion->CalculaTotalesAlbaran(NumeroAlbaran(), QStringLiteral("Todo"), false, totales);
            if (!TMDContabilidad::ValidarNumeroFacturaRectificada(QStringLiteral("FACTURA"), rectificadas, origen,
                                                                  totales[taTotalAlbaran], 0,
                                                                  QString::number(Cliente())))
                valido = false;
        } else {
            // With no rectified invoice the type and its key have no meaning, so both are emptied.
            // The opposite case, a list without type or key, is refused below when the whole
            // header is checked.
            C("TipoFacturaRectificativa")->SetAsString(QString());
            C("ClaveTipoFactura")->SetAsString(QString());
        }
    }
    if (todo && !rectificadas.trimmed().isEmpty()) {
        if (C("TipoFacturaRectificativa")->AsString().trimmed().isEmpty())
            falla(QStringLiteral("¡Debe seleccionar el Tipo de Factura Rectificativa!"));
        if (C("ClaveTipoFactura")->AsString().trimmed().isEmpty())
            falla(QStringLiteral("¡Debe seleccionar la Clave del Tipo de Factura!"));
    }
    // Covers the controls that the earlier call leaves out. Between the two, the account is
    // checked exactly once per call, whichever control is named.
    if (!todo && Control != u"EditNumeroCuenta")
        comprobarCCC();
    // The customer is demanded only when a new header is checked as a whole, so the user can move
    // between controls before choosing one.
    if (todo && Cabecera->State() == TDataSetState::dsInsert && Cliente() == 0)
        falla(QStringLiteral("¡Debe asignar el Código del Cliente!"));
    if (es("EditCodigoPais")) {
        const QString pais = C("CodigoPais")->AsString().trimmed();
        if (!pais.isEmpty() && !Existe("PAIS", QStringLiteral("SELECT Codigo FROM PAIS WHERE Codigo = ?"), pais))
            falla(QStringLiteral("¡No existe el Código de País!"));
    }
    if (todo && C("TipoPortes")->AsString().trimmed().isEmpty() && !CifraCampo(C("ImportePortes")).IsZero())
        falla(QStringLiteral("¡Debe rellenar el Tipo de Portes cuando el Importe de Portes es distinto de cero!"));

    if (valido && Cabecera->State() == TDataSetState::dsEdit && CabeceraAfectaLineas()) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("El cambio que ha realizado afecta a las líneas del albarán. ¿Desea que se "
                                           "recalculen los datos asociados a las líneas?"),
                            QStringLiteral("NO"), respuesta);
        // CalculoLineaAlbaran reads this answer: "SI" recalculates each line whatever was edited,
        // "NO" leaves the lines' figures alone, and an empty text follows the column edited. Any
        // answer other than "SI" is stored as "NO".
        ForzadoRecalculoLineasAlbaran = respuesta == u"SI" ? QStringLiteral("SI") : QStringLiteral("NO");
    }
    return valido;
}

// Compares the header with DatosAnteriores, its values before the edit, in the fields that the
// lines' movements, prices or amounts are built from. A new header field used in those
// calculations belongs in this list too, or changing it would not offer the recalculation.
bool TReglasAlbaran::CabeceraAfectaLineas() const
{
    return ModuloDatos &&
           ModuloDatos->HaCambiadoValorCampo(
               Cabecera, QStringLiteral("Fecha;Hora;CodigoCliente;Cambio;CodigoAlmacenEntrada"), DatosAnteriores);
}

// ---- lines ----

void TReglasAlbaran::NuevaLinea(const QString &CodigoAlmacenSalida)
{
    // The counter is given PrimeraLineaGenerada - 1 as its last value because numbers from
    // PrimeraLineaGenerada up mark generated lines, which the posting rules treat differently:
    // they get no stock movement and set off none of the effects that follow a write.
    L("Linea")->SetAsInteger(ModuloDatos->ContadorLinea(Lineas, 1, 1, PrimeraLineaGenerada - 1));
    if (MDAlmacen && MDAlmacen->ControlAlmacenes())
        L("CodigoAlmacenSalida")->SetAsString(CodigoAlmacenSalida);
    // The earlier values and the edited-column marks belong to the line handled before. Left in
    // place, they would make the new line look changed, or unchanged, against another line's data.
    DatosAnteriores2.clear();
    CamposModificados.clear();
}

// Checks the current line, then calculates it if nothing was refused. An empty CampoSeleccionado
// checks the whole line, and a column name only what concerns that column. Besides checking, it
// may write to the line: the article code, version, description, VAT and the calculated figures.
// Lines that are not being edited are accepted as they are.
bool TReglasAlbaran::ValidacionLinea(const QString &CampoSeleccionado)
{
    if (!LineasEnEdicion())
        return true;
    const bool todo = CampoSeleccionado.isEmpty();
    const auto es = [&](const char *Campo) { return todo || CampoSeleccionado == QString::fromUtf8(Campo); };
    bool valido = true;
    const auto falla = [&](const QString &Aviso) {
        MensajeAviso(Aviso);
        valido = false;
    };
    const QString articulo0 = L("CodigoArticulo")->AsString().trimmed();

    // 1, 2. Warehouse and location.
    const QString almacen = L("CodigoAlmacenSalida")->AsString().trimmed();
    if (es("CodigoAlmacenSalida") && !almacen.isEmpty() &&
        !Existe("NALMACEN", QStringLiteral("SELECT Codigo FROM NALMACEN WHERE Codigo = ?"), almacen))
        falla(QStringLiteral("No existe el Almacén"));
    const QString ubicacion = L("Ubicacion")->AsString().trimmed();
    if (es("Ubicacion") && !ubicacion.isEmpty() &&
        !Existe("UBICCION", QStringLiteral("SELECT Ubicacion FROM UBICCION WHERE Ubicacion = ?"), ubicacion))
        falla(QStringLiteral("¡No existe la Ubicacion!"));

    // 3. The article: the customer's own code, a work order, or a new article. Its row, read once,
    // also gives the minimum of step 9.
    const QString columnasArticulo = QStringLiteral("SELECT Version, TextoAviso, CantidadMinimaEnvio FROM ARTICULO "
                                                    "WHERE Codigo = ?");
    // Remembers which article datosArticulo belongs to, so that step 9 can tell whether the row is
    // already at hand. It stays empty when step 3 does not run or finds no existing article.
    QString articuloLeido;
    QVariantMap datosArticulo;
    bool esOrden = false;
    if (es("CodigoArticulo") && !articulo0.isEmpty() && MDAlmacen) {
        QString articulo;
        // Handles a code typed as the customer knows it: the module returns the article in the
        // last argument, and the line is rewritten only if it differs, which avoids marking an
        // unchanged field.
        if (MDAlmacen->ExisteCodigoClienteArticulo(Cliente(), articulo0, articulo)) {
            if (L("CodigoArticulo")->AsString() != articulo)
                L("CodigoArticulo")->SetAsString(articulo);
            articuloLeido = articulo;
            datosArticulo = bd::Fila(columnasArticulo, {articulo});
            // The article's version is proposed only when the article column itself has just been
            // edited. A check of the whole line must not do it, since it would overwrite a version
            // the user picked afterwards.
            if (!todo && CamposModificados.contains(QStringLiteral("CodigoArticulo")) && MDAlmacen->ControlVersion())
                L("Version")->SetAsString(Valor(datosArticulo, "Version").toString());
            MostrarAviso(QStringLiteral("Aviso de Albarán:"), Valor(datosArticulo, "TextoAviso").toString());
        } else if (articulo0.contains(QStringLiteral("OT:"))) {
            // A line may name a work order in place of an article. The mark also keeps step 4 from
            // trying to register that text as an article of the warehouse.
            esOrden = true;
            if (!Existe("ORDENF", QStringLiteral("SELECT NumeroOrden FROM ORDENF WHERE NumeroOrden = ?"),
                        OrdenTrabajo(articulo0)))
                falla(QStringLiteral("¡No existe la Orden de Trabajo!"));
        } else if (MDAlmacen->AltaArticulo(articulo0)) {
            // The article has just been created, so its description and VAT are read back onto the
            // line. If AltaArticulo returns false the line is refused with no further message from
            // here.
            L("CodigoArticulo")->SetAsString(articulo0);
            L("Descripcion")
                ->SetAsString(
                    Valor(bd::Fila(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {articulo0}),
                          "Descripcion")
                        .toString());
            L("PorcentajeIVA")->SetAsBCD(MDAlmacen->PorcentajeIVAVenta(Cliente(), articulo0, {}));
        } else
            valido = false;
    }
    // Read again because step 3 may have replaced the typed code with the company's own; the steps
    // that follow must look up this one and not articulo0. Step 4 also needs valido, so no article
    // is registered in a warehouse that was already refused.
    const QString articulo = L("CodigoArticulo")->AsString().trimmed();

    // 4. The article registered in the exit warehouse.
    if (valido && MDAlmacen && MDAlmacen->ControlAlmacenes() && es("CodigoArticulo") && !articulo.isEmpty() &&
        !esOrden && L("Linea")->AsInteger() < PrimeraLineaGenerada &&
        bd::Fila(QStringLiteral("SELECT CodigoArticulo FROM ALMACEN WHERE CodigoArticulo = ? AND CodigoAlmacen = ?"),
                 {articulo, almacen})
            .isEmpty() &&
        !MDAlmacen->AltaArticuloAlmacen(articulo, almacen))
        falla(QStringLiteral("¡No se ha dado de Alta el Artículo en el Almacén!"));

    // 5, 6. Version and batch: warnings.
    const QString version = L("Version")->AsString().trimmed();
    // Missing stock of a version only warns, and the same goes for the batch below. Neither
    // touches valido, so the line can still be posted.
    if (MDAlmacen && MDAlmacen->ControlVersion() && es("Version") && !version.isEmpty() &&
        !MDAlmacen->ExisteVersion(articulo, version))
        MensajeAviso(QStringLiteral("No hay existencias del Artículo/Versión ") + articulo + u'/' + version);
    const QString lote = L("NumeroLote")->AsString().trimmed();
    if (MDAlmacen && MDAlmacen->ControlNumeroLote() && es("NumeroLote") && !lote.isEmpty() &&
        !MDAlmacen->ExisteNumeroLote(articulo, lote))
        MensajeAviso(QStringLiteral("No hay existencias del Artículo/Lote ") + articulo + u'/' + lote);

    // 8. The tax services want a description on every line that counts.
    if (valido && todo &&
        (ParametroGeneralLinea("TieneTicketBAI") == u"SI" || ParametroGeneralLinea("TieneSDH") == u"SI") &&
        L("Descripcion")->AsString().trimmed().isEmpty() &&
        (!CifraCampo(L("Cantidad")).IsZero() || !CifraCampo(L("Importe")).IsZero()))
        falla(QStringLiteral("¡Debe introducir la descripción de la línea!"));

    // 9. The article's minimum shipping quantity: a warning.
    if (es("Cantidad") && !CifraCampo(L("Cantidad")).IsZero()) {
        // When only the quantity is being checked, step 3 has not run and the article's row is
        // read here. In a check of the whole line the row from step 3 is normally used again.
        if (articuloLeido != articulo)
            datosArticulo = bd::Fila(columnasArticulo, {articulo});
        const Decimal minimo = Importe(Valor(datosArticulo, "CantidadMinimaEnvio"));
        if (!minimo.IsZero() && CifraCampo(L("Cantidad")) < minimo)
            MensajeAviso(QStringLiteral("La Cantidad introducida es inferior a la Cantidad Mínima de Envio del "
                                        "Artículo ") +
                         articulo);
    }

    // 10. No VAT outside the European Union.
    if ((es("PorcentajeIVA") || es("PorcentajeRgo")) && Origen().contains(QStringLiteral("Extracomunitario")) &&
        (!CifraCampo(L("PorcentajeIVA")).IsZero() || !CifraCampo(L("PorcentajeRgo")).IsZero()))
        falla(QStringLiteral("¡Una operación Extracomunitaria no puede llevar IVA (ni Recargo de Equivalencia)!"));

    // 11. The pick lists: only the selected column's value is checked.
    if (!ValorEnListaColumna(CampoSeleccionado))
        valido = false;

    // 12, 13.
    if (valido)
        CalculoLineaAlbaran(CampoSeleccionado);
    // This comes after the calculation because it needs the amount that step may just have
    // written. It only warns, so it does not change the result, and the two kinds of import named
    // here skip it.
    if (!EsImportacionPedidos && !EsImportacionDatos && es("Importe") && !CifraCampo(L("Importe")).IsZero())
        ComprobarRiesgo();
    return valido;
}

// The risk in course plus what this line adds: its total now less its total
// before the edit, both at the note's rate (ValorAlCambio, which divides
// when the company keeps its rates inverted).
void TReglasAlbaran::ComprobarRiesgo()
{
    if (!MDFacturacion || !MDFacturacion->ControlDeRiesgosActivado())
        return;
    // The general limit is the starting point and the customer's own replaces it unless it is
    // zero. Zero on the customer therefore means that no limit of its own is set, not that no risk
    // is allowed.
    Decimal limite = Importe(Parametro("LimiteRiesgoPorDefecto"));
    if (const Decimal propio = Importe(
            Valor(bd::Fila(QStringLiteral("SELECT Codigo, LimiteRiesgo FROM CLIENTE WHERE Codigo = ?"), {Cliente()}),
                  "LimiteRiesgo"));
        !propio.IsZero())
        limite = propio;
    // A negative limit turns the comparison off altogether, while a limit of zero is still
    // applied. The warning about unpaid bills is outside this block and is given in both cases.
    if (limite >= Decimal()) {
        const Decimal cambio = CifraCampo(C("Cambio"));
        const auto total = [&](const Decimal &Importe, const Decimal &IVA, const Decimal &Rgo) {
            // Adds both tax percentages to the amount in one step: 100 with 21 and 5.2 gives 100 *
            // (1 + 26.2 / 100) = 126.2, which is then converted. "SinRedondeo" asks for no
            // rounding, so the comparison works on the full figure.
            return ModuloDatos->ValorAlCambio(Importe * (Decimal(1) + (IVA + Rgo).Divided(Decimal(100), 10)), cambio,
                                              QStringLiteral("SinRedondeo"));
        };
        const Decimal nuevo =
            total(CifraCampo(L("Importe")), CifraCampo(L("PorcentajeIVA")), CifraCampo(L("PorcentajeRgo")));
        Decimal anterior;
        // Only an edited line has an earlier total to take away; for a new one anterior stays at
        // zero. A previous value that cannot be read as a number also counts as zero.
        if (Lineas->State() == TDataSetState::dsEdit) {
            const auto previo = [&](const char *Campo) {
                return TextoADecimal(ModuloDatos->ValorAnteriorCampo(QString::fromUtf8(Campo), DatosAnteriores2))
                    .value_or(Decimal());
            };
            anterior = total(previo("Importe"), previo("PorcentajeIVA"), previo("PorcentajeRgo"));
        }
        // Subtracting the earlier total keeps the line from counting twice. With a new total of
        // 242, an earlier one of 121 and 950 in course, the result is 1071, which passes a limit
        // of 1000 and warns. Reaching the limit exactly does not.
        if (limite < nuevo - anterior + MDFacturacion->RiesgoEnCurso(Cliente()))
            MensajeAviso(QStringLiteral("¡El riesgo supera el límite establecido para el cliente!"));
    }
    if (MDFacturacion->TieneEfectosImpagados(Cliente()))
        MensajeAviso(QStringLiteral("¡El cliente tiene efectos impagados!"));
}

// Fills in the line's figures in stages, each one feeding the next: the article's defaults clear
// the price, the data stage looks the price up, and the amount is worked out from it. In normal
// editing each stage runs only for the columns that concern it, so values typed by hand survive.
// During the imports nothing is calculated here and the line keeps the figures it was given.
void TReglasAlbaran::CalculoLineaAlbaran(const QString &CampoSeleccionado)
{
    if (EsImportacionPedidos || EsImportacionDatos || EsImportacionOT || !LineasEnEdicion() || !MDAlmacen)
        return;
    const QString &forzado = ForzadoRecalculoLineasAlbaran;
    if (forzado == u"NO")
        return;
    // siempre is the recalculation the user accepted after changing the header, and libre is
    // ordinary editing, where the column and its change mark decide. "NO" has already returned
    // above.
    const bool siempre = forzado == u"SI";
    const bool libre = forzado.isEmpty();
    const QString &columna = CampoSeleccionado;
    const auto cambiado = [&](const char *Campo) { return CamposModificados.contains(QString::fromUtf8(Campo)); };
    const QString articulo = L("CodigoArticulo")->AsString();
    const bool esNueva = Lineas->State() == TDataSetState::dsInsert;

    // 1. The article's defaults for the customer.
    if (siempre || (libre && columna == u"CodigoArticulo" && cambiado("CodigoArticulo") &&
                    articulo != ModuloDatos->ValorAnteriorCampo(QStringLiteral("CodigoArticulo"), DatosAnteriores2))) {
        const QVariantList valores =
            MDAlmacen
                ->MirarEspecificacionCliente(Cliente(), articulo,
                                             QStringLiteral("Descripcion;DescripcionAmpliada;Version"))
                .toList();
        // The three values come in the order they were asked for. A result that is not a list
        // converts to an empty one, and the line then keeps its texts.
        if (valores.size() >= 3) {
            L("Descripcion")->SetAsString(valores[0].toString());
            if (ParametroGeneralLinea("IncorporarDAmpliadaVenta") == u"SI")
                L("DescripcionAmpliada")->SetAsString(valores[1].toString());
            L("Version")->SetAsString(valores[2].toString());
        }
        // The old article's price must not carry over. Zero makes the next stage look up a new one
        // even on an existing line, and the mark below lets the last stage recalculate the amount.
        L("Precio")->SetAsBCD(Decimal());
        CamposModificados << QStringLiteral("Precio");
    }

    // 2. The line's data: location, second quantity, taxes, commission, price.
    if (siempre || (libre && ((columna == u"Cantidad" && cambiado("Cantidad")) ||
                              (columna == u"CodigoArticulo" && cambiado("CodigoArticulo"))))) {
        // A location already on the line is respected; only an empty one takes the default of the
        // exit warehouse.
        if (L("Ubicacion")->AsString().trimmed().isEmpty())
            L("Ubicacion")
                ->SetAsString(TMDFacturacion::Ganchos().UbicacionSalidaAlmacen(L("CodigoAlmacenSalida")->AsString()));
        const Decimal cantidad = CifraCampo(L("Cantidad"));
        // Cantidad2 is refreshed here, before the amount is worked out, since the last stage may
        // multiply by it. Articles without an alternative sales unit keep the Cantidad2 they have.
        if (TMDFacturacion::Ganchos().TieneUnidadAlternativa(articulo, QStringLiteral("Venta")))
            L("Cantidad2")
                ->SetAsBCD(
                    TMDFacturacion::Ganchos().ConvertirCantidad(articulo, cantidad, QStringLiteral("VentaAMedida")));
        // The VAT mode is taken again from the note's own series, because the member may still
        // hold that of the last series typed. Both percentages below depend on it.
        ModalidadIVASerie = ModalidadSerie();
        L("PorcentajeIVA")->SetAsBCD(MDAlmacen->PorcentajeIVAVenta(Cliente(), articulo, ModalidadIVASerie));
        L("PorcentajeRgo")->SetAsBCD(MDAlmacen->PorcentajeRgoVenta(Cliente(), articulo, ModalidadIVASerie));
        L("TipoComision")->SetAsString(MDAlmacen->TipoComisionVenta(articulo));
        L("Comision")
            ->SetAsBCD(MDAlmacen->ComisionVenta(Cliente(), C("CodigoAgente")->AsInteger(), articulo, cantidad,
                                                C("Fecha")->AsDateTime()));
        // An existing line with a price keeps it, along with its discounts, when only the quantity
        // changes. A new line is looked up each time, so that a price by quantity range follows
        // the quantity entered.
        if (CifraCampo(L("Precio")).IsZero() || esNueva) {
            const QVariantList rango =
                MDAlmacen
                    ->MirarEspecificacionRangoCliente(Cliente(), articulo, C("Fecha")->AsDateTime(), cantidad,
                                                      CifraCampo(C("Cambio")))
                    .toList();
            const char *campos[] = {"Precio", "Dto1", "Dto2", "Dto3"};
            // The list is expected in the order of campos, price first and then the discounts. The
            // loop stops at the end of a shorter list, and the fields it does not reach keep their
            // values.
            for (int i = 0; i < 4 && i < rango.size(); ++i)
                L(campos[i])->SetAsBCD(Importe(rango[i]));
        }
    }

    // 3. The stock alert belongs to the warehouse's stock figures (not built).

    // 4. The amount, from the quantity in the unit the rates are given in.
    const Decimal cantidad = CifraCampo(L("Cantidad"));
    // A zero price normally leaves the amount alone, so an amount typed without a price is kept.
    // The exception is a new line where the price column itself is being checked: there a zero
    // price does recalculate the amount.
    const bool conPrecio = !CifraCampo(L("Precio")).IsZero() || (esNueva && columna == u"Precio");
    if (!cantidad.IsZero() && conPrecio &&
        (siempre || (libre && (cambiado("Cantidad") || cambiado("Precio") || cambiado("Dto1") || cambiado("Dto2") ||
                               cambiado("Dto3"))))) {
        // Selects the quantity that matches the rates. If the article has an alternative sales
        // unit but its rates are not given in it, Cantidad2 is multiplied; otherwise Cantidad is.
        const bool enMedida = TMDFacturacion::Ganchos().TieneUnidadAlternativa(articulo, QStringLiteral("Venta")) &&
                              !TMDFacturacion::Ganchos().TieneTarifasEnUnidadAlternativa(articulo);
        L("Importe")->SetAsBCD(MDAlmacen->CalculaImporteLinea(
            enMedida ? CifraCampo(L("Cantidad2")) : cantidad, CifraCampo(L("Precio")), CifraCampo(L("Dto1")),
            CifraCampo(L("Dto2")), CifraCampo(L("Dto3")), C("CodigoMoneda")->AsInteger()));
    }
}

// ---- posting ----

bool TReglasAlbaran::MovimientoCambiado() const
{
    // Compares the line with DatosAnteriores2 in the columns of CamposMovimiento. A change
    // elsewhere, in the description or the price for instance, does not count, so an ordinary edit
    // of that kind leaves the stock movements as they are.
    return ModuloDatos && ModuloDatos->HaCambiadoValorCampo(Lineas, CamposMovimiento, DatosAnteriores2);
}

// Runs before the line is written and gives it stock movements that match its new values. An
// edited line loses its old movements first and then gets new ones, so stock is not counted twice.
// Failing to remove a movement stops the write with a reason; failing to register the new one is
// kept in motivoMovimiento_ for DespuesDeGrabarLinea to return.
QString TReglasAlbaran::AntesDeGrabarLinea()
{
    L("CodigoCliente")->SetAsInteger(Cliente());
    motivoMovimiento_.clear();
    const bool insertada = Lineas->State() == TDataSetState::dsInsert;
    // A re-post of the lines or a duplication replaces the movements even if no column changed,
    // because what changed may be in the header, such as the date, the customer or the entry
    // warehouse.
    if (!insertada && (Lineas->State() != TDataSetState::dsEdit ||
                       !(HayQueModificarLinea || EsDuplicacionAlbaran || MovimientoCambiado())))
        return {};
    // The numbers the line is left with, each set once: none after its old movements went, the new ones
    // after they are posted; a new line whose movement fails keeps its own.
    std::optional<TNumerosMovimiento> numeros;
    if (!insertada) {
        const int salida = L("NumeroMovimiento")->AsInteger();
        const int entrada = L("NumeroMovimientoEntrada")->AsInteger();
        // The assembly movements hang from the exit movement's number, so they are removed while
        // that number is still known and before the exit movement itself goes.
        if (CifraCampo(L("Cantidad")) >= Decimal() && salida != 0)
            MDAlmacen->EliminarMovimientosMontaje(salida);
        if (!MDAlmacen->EliminarMovimiento(salida))
            return QStringLiteral("¡No ha sido posible eliminar el Movimiento Número: ") + QString::number(salida) +
                   QStringLiteral("!");
        if (!MDAlmacen->EliminarMovimiento(entrada))
            return QStringLiteral("¡No ha sido posible eliminar el Movimiento de Entrada Número: ") +
                   QString::number(entrada) + QStringLiteral("!");
        numeros.emplace();
    }
    // The new movement goes in before the line's own write, which carries its numbers; a failure is told
    // after the write, in its place among the posting's effects, and undoes the line's unit of work.
    if (L("Linea")->AsInteger() < PrimeraLineaGenerada) {
        // Generated lines do not get this far: when one is edited, its old movements are removed
        // and the line is left without any.
        TNumerosMovimiento nuevos;
        motivoMovimiento_ = RegistrarMovimientoAlbaran(MovimientoLinea(*Cabecera, *Lineas), {}, nuevos, false);
        if (motivoMovimiento_.isEmpty())
            numeros = nuevos;
    }
    // For an edited line whose movement 50 was replaced by 61, the field goes straight to 61. When
    // a new line's movement fails, numeros is empty and the fields are not touched.
    if (numeros) {
        L("NumeroMovimiento")->SetAsInteger(numeros->Salida);
        L("NumeroMovimientoEntrada")->SetAsInteger(numeros->Entrada);
    }
    return {};
}

// Carries out the effects of a posted line on the rest of the data, in a fixed order, and stops at
// the first reason returned. AntesDeGrabarLinea must have run for the same line, since step 4
// returns the reason it kept. Generated lines have no effects of their own.
QString TReglasAlbaran::DespuesDeGrabarLinea(bool Insertada)
{
    if (L("Linea")->AsInteger() >= PrimeraLineaGenerada)
        return {};
    // The change marks are cleared on each way out from here on, errors included, so they do not
    // affect the next line. Generated lines return earlier and leave the marks alone.
    const auto fin = OnScopeExit([this] { CamposModificados.clear(); });
    // Takes the reason and empties the member in one step, so that a failure of this line cannot
    // be reported again for a later one.
    const QString motivoMovimiento = std::exchange(motivoMovimiento_, QString());
    const int numero = NumeroAlbaran();
    const int linea = L("Linea")->AsInteger();

    // 1. The order line served.
    if (const int pedido = L("NumeroRegistro")->AsInteger();
        pedido != 0 && !EsImportacionPedidos && MDPedidos &&
        (Insertada ||
         ModuloDatos->HaCambiadoValorCampo(Lineas, QStringLiteral("Cantidad;Cantidad2"), DatosAnteriores2)))
        MDPedidos->ActualizarSituacionPedido(pedido, L("LineaRegistro")->AsInteger());

    // 2. The eco-tax lines.
    if (Parametro("TieneImpuestoEcologico") == u"SI")
        if (const QString error = GenerarLineasImpuestoEcologico(); !error.isEmpty())
            return error;

    // 3. Freight and weights, from the whole note: a re-post of every line assigns them once after the last.
    if (!HayQueModificarLinea && !EsDuplicacionAlbaran)
        AsignarEmbalajeYTransporte();

    // 4. The line's movement, posted before the write.
    if (!motivoMovimiento.isEmpty())
        return motivoMovimiento;

    // 5. The work order the line names.
    const QString anterior = ModuloDatos->ValorAnteriorCampo(QStringLiteral("DescripcionAmpliada"), DatosAnteriores2);
    const QString descripcion = L("DescripcionAmpliada")->AsString();
    if (descripcion != anterior && anterior.contains(QStringLiteral("OT:")))
        if (const QString error = ActualizarAlbaranesOrdenTrabajo(anterior, numero, false, linea); !error.isEmpty())
            return error;
    // Runs even when the text has not changed. That is harmless because the entry is taken out of
    // the list before it is added again.
    if (descripcion.contains(QStringLiteral("OT:")))
        return ActualizarAlbaranesOrdenTrabajo(descripcion, numero, true, linea);
    // For lines brought in from a work order whose text does not name it. The mark is built here
    // so that the same function can read the number back; lines with a zero or negative amount are
    // left out.
    if (EsImportacionOT && NumeroOrdenSinValorar > 0 && CifraCampo(L("Importe")).Sign() > 0)
        return ActualizarAlbaranesOrdenTrabajo(QStringLiteral("OT:") + QString::number(NumeroOrdenSinValorar), numero,
                                               true, linea);
    return {};
}

// Undoes what the line did elsewhere before it is deleted: the order it served, its stock
// movements and its entry in a work order. The first step that fails returns its reason and the
// remaining ones do not run.
QString TReglasAlbaran::AntesDeEliminarLinea()
{
    const int numero = L("NumeroAlbaran")->AsInteger();
    const int linea = L("Linea")->AsInteger();
    const QString nl = QString::number(numero) + u'/' + QString::number(linea);
    // Checked before anything is modified, so a refused deletion leaves orders and stock as they
    // were.
    if (Facturado(linea))
        return QStringLiteral("No se puede eliminar la línea del albarán: ") + nl +
               QStringLiteral(" por estar asociada a una factura");
    // The order line goes back to pending first, and only then is the state of the whole order
    // assigned, so that the overall state is set with the line already updated.
    if (const int pedido = L("NumeroRegistro")->AsInteger(); pedido != 0 && MDPedidos) {
        if (!MDPedidos->AsignaEstadoPendienteLPedido(pedido, L("LineaRegistro")->AsInteger()))
            return QStringLiteral("El estado de la línea de pedido asociada a la línea de albarán: ") + nl +
                   QStringLiteral(" no ha sido actualizado a pendiente.");
        if (!MDPedidos->AsignaEstadoPedido(pedido))
            return QStringLiteral("El estado global del pedido asociado a la línea de albarán: ") + nl +
                   QStringLiteral(" no ha sido asignado.");
    }
    // As when posting, the assembly movements go before the exit movement they are tied to. Unlike
    // there, the sign of the quantity does not matter.
    const int salida = L("NumeroMovimiento")->AsInteger();
    if (salida != 0 && MDAlmacen)
        MDAlmacen->EliminarMovimientosMontaje(salida);
    if (MDAlmacen && !MDAlmacen->EliminarMovimiento(salida))
        return QStringLiteral("El movimiento asociado a la línea de albarán: ") + nl +
               QStringLiteral(" no ha sido eliminado.");
    if (MDAlmacen && !MDAlmacen->EliminarMovimiento(L("NumeroMovimientoEntrada")->AsInteger()))
        return QStringLiteral("El movimiento de entrada asociado a la línea de albarán: ") + nl +
               QStringLiteral(" no ha sido eliminado.");
    return ActualizarAlbaranesOrdenTrabajo(L("DescripcionAmpliada")->AsString(), numero, false, linea);
}

// The line is gone by now, so its number is taken from DatosAnteriores2. The eco-tax lines are
// generated again only when a normal line was deleted; removing a generated one does not set that
// off. Freight and weights are reassigned in both cases.
QString TReglasAlbaran::DespuesDeEliminarLinea()
{
    if (Parametro("TieneImpuestoEcologico") == u"SI" &&
        ModuloDatos->ValorAnteriorCampo(QStringLiteral("Linea"), DatosAnteriores2).toInt() < PrimeraLineaGenerada)
        if (const QString error = GenerarLineasImpuestoEcologico(); !error.isEmpty())
            return error;
    AsignarEmbalajeYTransporte();
    return {};
}

// Reassigns freight, net weight and packages from the whole note. "PortesSegunPedido" is passed
// only for a new note made by an order import; in other cases the option is empty. Totales goes
// straight through to the module.
void TReglasAlbaran::AsignarEmbalajeYTransporte(std::optional<TTotalesAlbaran> *Totales)
{
    // A reason not to reassign them is told, not a failure.
    if (const QString motivo = MDFacturacion->AsignarEmbalajeYTransporte(
            NumeroAlbaran(), EsImportacionPedidos && EsNuevoAlbaran ? QStringLiteral("PortesSegunPedido") : QString(),
            Totales);
        !motivo.isEmpty())
        MensajeAviso(QStringLiteral("¡El tipo de portes, el peso neto y el número de bultos no han sido "
                                    "reasignados!Motivo: ") +
                     motivo);
}

QString TReglasAlbaran::GenerarLineasImpuestoEcologico()
{
    // The generator is told which table and key column to work on, followed by the note's number,
    // customer and currency. The error text it returns goes back unchanged to the posting hooks,
    // which stop on it.
    return GenerarLineasEco({QStringLiteral("LALBARAN"), QStringLiteral("NumeroAlbaran"), NumeroAlbaran(), Cliente(),
                             C("CodigoMoneda")->AsInteger()});
}

// Proposes batches for the line's quantity as rows with fields separated by "|", the separator
// LotesElegidos splits on when it reads the chosen rows back. Without the warehouse module there
// is no proposal.
QString TReglasAlbaran::PropuestaLotes() const
{
    if (!MDAlmacen)
        return {};
    return MDAlmacen
        ->ListaNumerosLote(L("CodigoAlmacenSalida")->AsString(), L("CodigoArticulo")->AsString(), {},
                           CifraCampo(L("Cantidad")), QStringLiteral("Venta"), L("Version")->AsString())
        .replace(u';', u'|');
}

// Turns the chosen rows into batch and quantity pairs, so "L1|5" gives batch L1 with 5. Fields
// after the second are ignored, and a row without a second field passes an empty text as its
// quantity.
QList<TReglasAlbaran::TLoteElegido> TReglasAlbaran::LotesElegidos(const QString &Filas)
{
    QList<TLoteElegido> lotes;
    for (const QString &fila : LineasDeTexto(Filas)) {
        const QStringList campos = fila.split(u'|');
        if (campos.value(0).trimmed().isEmpty())
            continue; // the quantity no batch covers
        lotes.append({campos.value(0).trimmed(), importacionpedidos::CantidadLista(campos.value(1))});
    }
    return lotes;
}

// Lists an article's versions with the main one first, followed by those of OtrasVersiones that
// are not in the list yet. An empty or unknown code gives an empty list; an existing article gives
// at least one entry, which is an empty text if it has no main version.
QStringList TReglasAlbaran::VersionesArticulo(const QString &CodigoArticulo)
{
    if (CodigoArticulo.isEmpty())
        return {};
    const QVariantMap articulo =
        bd::Fila(QStringLiteral("SELECT Version, OtrasVersiones FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo});
    if (articulo.isEmpty())
        return {};
    QStringList versiones{Valor(articulo, "Version").toString()};
    for (const QString &otra : LineasDeTexto(Valor(articulo, "OtrasVersiones").toString()))
        if (!versiones.contains(otra))
            versiones << otra;
    return versiones;
}

} // namespace qvn
