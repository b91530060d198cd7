/*
 * Checks, prices and follows up a purchase order: the header takes its defaults from the series
 * and the supplier, and each line is validated, valued and then carried into the documents tied to
 * it. ValidacionLinea is the way in for a line; it checks the column just left, or the whole line,
 * and hands over to AsignarValoresLinea, which looks up prices and computes the amount.
 * CamposModificados links these steps: it holds the names of the changed columns, the lookups add
 * to it, and a post empties it. AntesDeGrabarLinea has to run before the post and
 * DespuesDeGrabarLinea after it, because the second undoes what the first noted.
 */
#include "ReglasPedidoCompra.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/MDCommonComercial.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <purchasing/MDCompras.h>
#include <warehouse/FuncionesAlmacen.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// Empty when the purchasing module is not loaded, so a comparison with "SI" fails and a default
// taken from here is blank.
QString ParametroCompra(const QString &Campo)
{
    return MDCompras ? MDCompras->Parametro(Campo) : QString();
}

// A value that cannot be read as a decimal becomes a default Decimal instead of an error, so a
// field can go straight into the arithmetic.
Decimal DecimalCompra(const QVariant &Valor)
{
    return Decimal::FromVariant(Valor).value_or(Decimal());
}

// The items of a supplier-terms lookup's answer, none when it found nothing.
QVariantList ItemsEspecificacion(const QVariant &Respuesta)
{
    return Respuesta.isValid() ? Respuesta.toList() : QVariantList();
}

} // namespace

int TReglasPedidoCompra::NumeroPedido() const
{
    return C("NumeroPedido")->AsInteger();
}

int TReglasPedidoCompra::Proveedor() const
{
    return C("CodigoProveedor")->AsInteger();
}

QString TReglasPedidoCompra::ReferenciaLinea() const
{
    return QStringLiteral("PP:") + L("NumeroPedido")->AsString() + u'/' + L("Linea")->AsString();
}

// Names are compared exactly, so code that adds to CamposModificados must spell the column as the
// checks here do.
bool TReglasPedidoCompra::Modificado(const char *Campo) const
{
    return CamposModificados.contains(QString::fromLatin1(Campo));
}

// ---- header ----

bool TReglasPedidoCompra::NumeroDeSerie(const QString &Codigo, int &Numero)
{
    // Text that is no whole number, such as "A1" or an empty key, skips the query. That case, an
    // unknown series, a module not loaded and a -1 from the numbering all leave Numero at -1 and
    // end in the same message.
    bool entero = false;
    const int serie = Codigo.trimmed().toInt(&entero);
    const QVariantMap fila =
        entero ? bd::Fila(QStringLiteral("SELECT Codigo, FormaPago, ModalidadIVA FROM SERIE WHERE Codigo = ?"), {serie})
               : QVariantMap();
    Numero = fila.isEmpty() || !MDCompras ? -1 : MDCompras->NuevoNumeroPedido(serie);
    if (Numero == -1) {
        MensajeAviso(QStringLiteral("¡ No existe la Serie !"));
        return false;
    }
    // Kept only once a number was granted, for DefectosCliente and the tax lookups to use later; a
    // refused series leaves the former values as they were.
    FormaPagoSerie = fila.value(QStringLiteral("FormaPago")).toInt();
    ModalidadIVASerie = fila.value(QStringLiteral("ModalidadIVA")).toString().trimmed();
    return true;
}

// Zero and empty stand for "no series": DefectosCliente then takes the supplier's payment method,
// and the tax lookups get an empty ModalidadIVA.
void TReglasPedidoCompra::SinSerie()
{
    FormaPagoSerie = 0;
    ModalidadIVASerie.clear();
}

// Returns false before touching the header when the supplier does not exist. Silencioso hushes
// that one message; the supplier's own notice and the approval warning are still given.
bool TReglasPedidoCompra::DefectosCliente(int CodigoProveedor, bool Silencioso)
{
    const QVariantMap p = bd::Fila(QStringLiteral("SELECT * FROM PROVEEDR WHERE Codigo = ?"), {CodigoProveedor});
    if (p.isEmpty()) {
        if (!Silencioso)
            MensajeAviso(QStringLiteral("¡ No existe el proveedor !"));
        return false;
    }
    const auto valor = [&p](const char *Campo) { return p.value(QString::fromLatin1(Campo)); };
    MostrarAviso(QStringLiteral("Aviso de Pedido:"), valor("TextoAviso").toString());
    if (ParametroCompra(QStringLiteral("AlertaAvisosHomologacion")) == u"SI" &&
        valor("Homologado").toString().trimmed() != u"SI")
        MensajeAviso(QStringLiteral("¡Proveedor No Homologado!"));
    // These columns have the same name in PROVEEDR and in the header, so one loop can copy them.
    // Those set after it have a fallback or another source.
    for (const char *campo :
         {"DtoComercial", "DtoPPago", "RgoFinanciacion", "CodigoTransporte", "Nombre", "RazonSocial", "Direccion",
          "CodigoPostal", "Poblacion", "Provincia", "Pais", "Incoterms", "CodigoMoneda"})
        C(campo)->SetValue(valor(campo));
    // A payment method set by the series wins over the supplier's; 0 means the series gave none.
    if (FormaPagoSerie != 0)
        C("CodigoFPago")->SetAsInteger(FormaPagoSerie);
    else
        C("CodigoFPago")->SetValue(valor("CodigoFPago"));
    // The parameter fills in for a supplier without a value, and the result is kept in the member
    // as well as in the header.
    const QString portes = valor("TipoPortes").toString().trimmed();
    TipoPortes = portes.isEmpty() ? ParametroCompra(QStringLiteral("TipoPortes")) : portes;
    C("TipoPortes")->SetAsString(TipoPortes);
    // Written only when the supplier names an address, so that the default set by NuevaCabecera
    // otherwise stays.
    if (!valor("CodigoDireccionRecepcion").toString().trimmed().isEmpty())
        C("CodigoDireccionRecepcion")->SetValue(valor("CodigoDireccionRecepcion"));
    // A currency that is not kept is taken at par.
    const QVariant cambio =
        bd::Valor(QStringLiteral("SELECT Cambio FROM MONEDA WHERE Codigo = ?"), {valor("CodigoMoneda").toInt()});
    C("Cambio")->SetValue(cambio.isValid() && !cambio.isNull() ? cambio : QVariant(1));
    // Applying a supplier sets the state to the parameter's value whatever the header held;
    // NuevaCabecera leaves the state alone.
    C("Estado")->SetAsString(ParametroCompra(QStringLiteral("SituacionPedido")));
    return true;
}

// The lowest code in DIRRECEP is a provisional address, which the supplier's own may replace. With
// no row or no such table there is no default.
void TReglasPedidoCompra::NuevaCabecera()
{
    C("CodigoDireccionRecepcion")
        ->SetValue(
            bd::Valor(QStringLiteral("SELECT TOP 1 Codigo FROM DIRRECEP ORDER BY Codigo"), {}, bd::SiHayTabla()));
    C("TipoPedido")->SetAsString(ParametroCompra(QStringLiteral("TipoPedido")));
    // Midnight rather than the present time, so the header holds a plain date; NuevaLinea and
    // AsignarValoresLinea copy it to the lines as it stands.
    C("Fecha")->SetAsDateTime(QDateTime(Clock::Today(), QTime(0, 0)));
}

// The authorisation for a "Retenido" order is asked for on each call, and without ModuloDatos it
// counts as not given. The remaining rules wait for the post, because until then the header may
// still be incomplete.
bool TReglasPedidoCompra::ValidacionCabecera(bool DesdeGrabacion)
{
    if (C("TipoPedido")->AsString().trimmed() == u"Retenido" &&
        !(ModuloDatos && ModuloDatos->EsProcesoAutorizado(SesionAplicacion.CodigoUsuario,
                                                          QStringLiteral("Introducir Pedidos de Compra Retenidos")))) {
        MensajeInformacion(QStringLiteral("No tiene autorización para Introducir Pedidos de Compra Retenidos"));
        return false;
    }
    if (!DesdeGrabacion)
        return true;
    // Applies to a new order only; an order being edited is not stopped for a supplier of 0.
    if (Cabecera->State() == TDataSetState::dsInsert && Proveedor() == 0) {
        MensajeAviso(QStringLiteral("¡Debe asignar el Código del Proveedor!"));
        return false;
    }
    // An order may be set to finished only when no line is left in another state. An order already
    // stored as finished skips the line check, so it can be saved again. MAX over no rows is null,
    // which lets through an order whose lines are all finished and one without lines.
    const QString estado = C("Estado")->AsString().trimmed();
    if (estado == EstadoTerminado &&
        bd::Valor(QStringLiteral("SELECT Estado FROM PEDIDOC WHERE NumeroPedido = ?"), {NumeroPedido()})
                .toString()
                .trimmed() != estado &&
        !bd::Valor(QStringLiteral("SELECT MAX(Linea) FROM LPEDIDOC WHERE NumeroPedido = ? AND Estado <> ?"),
                   {NumeroPedido(), EstadoTerminado})
             .isNull()) {
        MensajeAviso(QStringLiteral("¡Debe cancelar las líneas pendientes previamente!"));
        return false;
    }
    return true;
}

// No question is asked unless the order is finished. The answer starts from "NO", and anything
// other than "SI" counts as a refusal.
bool TReglasPedidoCompra::ConfirmaPedidoTerminado(const QString &Pregunta) const
{
    if (C("Estado")->AsString().trimmed() != EstadoTerminado)
        return true;
    QString respuesta;
    MensajeConfirmacion(Pregunta, QStringLiteral("NO"), respuesta);
    return respuesta == u"SI";
}

// ---- lines ----

void TReglasPedidoCompra::NuevaLinea()
{
    // Needs ModuloDatos loaded, since the line's number comes from its counter over the lines'
    // dataset.
    L("Linea")->SetAsInteger(ModuloDatos->ContadorLinea(Lineas, 1, -1, -1));
    L("Estado")->SetAsString(ParametroCompra(QStringLiteral("SituacionPedido")));
    L("CodigoProveedor")->SetAsInteger(Proveedor());
    L("Fecha")->SetValue(C("Fecha")->Value());
}

// The line's counterpart of ConfirmaPedidoTerminado: it asks only for a finished line and goes on
// only with "SI".
bool TReglasPedidoCompra::ConfirmaLineaTerminada(const QString &Pregunta) const
{
    if (L("Estado")->AsString().trimmed() != EstadoTerminado)
        return true;
    QString respuesta;
    MensajeConfirmacion(Pregunta, QStringLiteral("NO"), respuesta);
    return respuesta == u"SI";
}

// Both the order and the sequence must be whole numbers. A failure is told here, so a caller that
// gets nothing back only has to stop.
std::optional<std::pair<int, int>> TReglasPedidoCompra::OperacionOF(const QString &Referencia) const
{
    bool ordenOk = false, secuenciaOk = false;
    const int orden = ParteReferenciaDocumento(QStringLiteral("OF"), Referencia).trimmed().toInt(&ordenOk);
    const int secuencia = ParteReferenciaDocumento(QStringLiteral("SEC"), Referencia).trimmed().toInt(&secuenciaOk);
    if (ordenOk && secuenciaOk)
        return std::make_pair(orden, secuencia);
    // Read as 0 it would name another order's operation.
    MensajeAviso(QStringLiteral("¡La referencia ") + Referencia +
                 QStringLiteral(" no indica una Orden de Fabricación y Secuencia numéricas!"));
    return std::nullopt;
}

// An empty CampoSeleccionado checks the whole line; a column name checks that column alone. The
// article goes first because its check may replace the typed code, which the destination rules
// then read. When the lines are not being edited there is nothing to check and the answer is true.
bool TReglasPedidoCompra::ValidacionLinea(const QString &CampoSeleccionado)
{
    if (!LineasEnEdicion())
        return true;
    const bool todas = CampoSeleccionado.isEmpty();
    if ((todas || CampoSeleccionado == u"CodigoArticulo") && !ValidacionArticulo())
        return false;
    if ((todas || CampoSeleccionado == u"FechaEntrega") && !ValidacionFechaEntrega(todas))
        return false;
    // ComprobarDestino runs before ReglasDestino, so the question about a repeated order is not
    // asked for a destination that has just been refused.
    const QString destino = L("Destino")->AsString().trimmed();
    if ((todas || CampoSeleccionado == u"Destino") && !destino.isEmpty() &&
        (!ComprobarDestino(destino) || !ReglasDestino()))
        return false;
    // A line without article nor quantity is a text: nothing to receive.
    if (todas && L("CodigoArticulo")->AsString().trimmed().isEmpty() && DecimalCompra(L("Cantidad")->Value()).IsZero())
        L("Estado")->SetAsString(EstadoTerminado);
    // An import keeps the values it brought and is only checked. With an empty column name the
    // call refreshes supplier, date and, if something that affects it changed, the amount; the
    // price lookups need the name of the column that was left.
    return ImportacionEnCurso || AsignarValoresLinea(CampoSeleccionado);
}

// A code passes in one of three ways: the lookup by supplier finds it, it is a reference to an
// operation or a unit, or AltaArticulo accepts it as a new article. An empty code passes too,
// because a line may be plain text.
bool TReglasPedidoCompra::ValidacionArticulo()
{
    const QString texto = L("CodigoArticulo")->AsString().trimmed();
    if (texto.isEmpty())
        return true;
    QString codigo;
    if (MDAlmacen && MDAlmacen->ExisteCodigoProveedorArticulo(Proveedor(), texto, codigo)) {
        // The lookup may answer with another code than the typed one, and that code is what the
        // line must keep. It is set only when it differs.
        if (L("CodigoArticulo")->AsString() != codigo)
            L("CodigoArticulo")->SetAsString(codigo);
        MostrarAviso(
            QStringLiteral("Aviso de Pedido a Proveedor:"),
            bd::Valor(QStringLiteral("SELECT TextoAviso FROM ARTICULO WHERE Codigo = ?"), {codigo}).toString());
        // This warns and does not refuse. It needs the parameter at "SI", a code without prefix,
        // an article marked Homologable and no HOMOARTI row for this supplier and article; if that
        // table is not installed the count reads as 0.
        if (ParametroCompra(QStringLiteral("AlertaAvisosHomologacion")) == u"SI" && EsCodigoSinPrefijo(codigo) &&
            bd::Valor(QStringLiteral("SELECT Homologable FROM ARTICULO WHERE Codigo = ?"), {codigo})
                    .toString()
                    .trimmed() == u"SI" &&
            bd::Valor(QStringLiteral("SELECT COUNT(*) FROM HOMOARTI WHERE CodigoProveedor = ? AND CodigoArticulo = ?"),
                      {Proveedor(), codigo}, bd::SiHayTabla())
                    .toInt() == 0)
            MensajeAviso(QStringLiteral("¡Artículo No Homologado!"));
        return true;
    }
    // Tried after the article lookup, so text that is also a known article code is taken as the
    // article.
    if (EsReferenciaOF(texto) || EsReferenciaUC(texto) || EsReferenciaUE(texto))
        return ReferenciaArticulo(texto);
    if (!MDAlmacen || !MDAlmacen->AltaArticulo(texto))
        return false;
    // A new article brings its description and tax rate at once, with no ModalidadIVA.
    // ValoresArticulo sets the rate again with the one of the series when the article column is
    // left as modified.
    L("Descripcion")->SetValue(bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {texto}));
    L("PorcentajeIVA")->SetValue(MDAlmacen->PorcentajeIVACompra(Proveedor(), texto, QString()).ToVariant());
    return true;
}

namespace {

// Whether a row answers the statement; a table of a module not installed answers none.
bool ExisteCompra(const QString &Sentencia, const QVariantList &Valores)
{
    return bd::Valor(Sentencia, Valores, bd::SiHayTabla()).isValid();
}

// The work-order unit of the reference exists, or is told not to.
bool UnidadComprobada(const QString &Referencia)
{
    // UC references are sought in UDADCOM, the others in UDADEXT. The order is compared as a
    // number, with unreadable text read as 0, and the unit as text.
    const bool comercial = EsReferenciaUC(Referencia);
    if (ExisteCompra(
            QStringLiteral("SELECT TOP 1 NumeroOrden FROM ") +
                (comercial ? QStringLiteral("UDADCOM") : QStringLiteral("UDADEXT")) +
                QStringLiteral(" WHERE NumeroOrden = ? AND Unidad = ?"),
            {ParteReferenciaDocumento(QStringLiteral("OT"), Referencia).trimmed().toInt(),
             ParteReferenciaDocumento(comercial ? QStringLiteral("UC") : QStringLiteral("UE"), Referencia).trimmed()}))
        return true;
    MensajeAviso(comercial ? QStringLiteral("¡No existe la Unidad Comercial!")
                           : QStringLiteral("¡No existe la Unidad Externa!"));
    return false;
}

} // namespace

// Only informs, so the line goes on. An order that is not found yields an empty state and no
// message.
void TReglasPedidoCompra::AvisoOrdenCerrada(const QString &Referencia)
{
    if (bd::Valor(QStringLiteral("SELECT Situacion FROM ORDEN WHERE Numero = ?"),
                  {ParteReferenciaDocumento(QStringLiteral("OF"), Referencia).trimmed().toInt()}, bd::SiHayTabla())
            .toString()
            .trimmed() == u"Cerrada")
        MensajeInformacion(QStringLiteral("¡La Orden de Fabricación está cerrada!"));
}

// An operation must exist and be "Externa" to be bought, while a unit only has to exist. The
// notice about a closed order comes before those checks and does not affect the result.
bool TReglasPedidoCompra::ReferenciaArticulo(const QString &Texto)
{
    if (EsReferenciaOF(Texto)) {
        const auto operacion = OperacionOF(Texto);
        if (!operacion)
            return false;
        AvisoOrdenCerrada(Texto);
        const QVariantMap op = bd::Fila(QStringLiteral("SELECT TipoOperacion, TextoAviso FROM OORDEN WHERE NumeroOrden "
                                                       "= ? AND NumeroSecuencia = ?"),
                                        {operacion->first, operacion->second}, bd::SiHayTabla());
        if (op.isEmpty()) {
            MensajeAviso(QStringLiteral("¡No existe el Artículo ni la Orden de Fabricación!"));
            return false;
        }
        if (op.value(QStringLiteral("TipoOperacion")).toString().trimmed() != u"Externa") {
            MensajeAviso(QStringLiteral("¡La operación no es Externa!"));
            return false;
        }
        MostrarAviso(QStringLiteral("Aviso por Defecto:"), op.value(QStringLiteral("TextoAviso")).toString());
        return true;
    }
    return UnidadComprobada(Texto);
}

// Only the prefixes tested here are checked; a destination that matches none of them is accepted
// as typed. The PP test stands apart from the chain below it, so passing it does not skip the
// others.
bool TReglasPedidoCompra::ComprobarDestino(const QString &Destino)
{
    if (EsReferenciaPP(Destino)) {
        // A missing line and a line in another state give different messages; only one whose state
        // is EstadoPrevisto can be a destination.
        const QVariant estado =
            bd::Valor(QStringLiteral("SELECT Estado FROM LPEDIDOC WHERE NumeroPedido = ? AND Linea = ?"),
                      {ParteReferenciaDocumento(QStringLiteral("PP"), Destino).trimmed().toInt(),
                       ParteReferenciaDocumento(QStringLiteral("LPP"), Destino).trimmed().toInt()});
        if (!estado.isValid()) {
            MensajeAviso(QStringLiteral("¡No existe el Pedido Previsto!"));
            return false;
        }
        if (estado.toString().trimmed() != EstadoPrevisto) {
            MensajeAviso(QStringLiteral("¡El Pedido no es Previsto!"));
            return false;
        }
    }
    if (EsReferenciaOF(Destino)) {
        // The operation is sought first and the order alone second, so a reference whose sequence
        // is missing or unknown is still accepted as long as the order exists.
        const int orden = ParteReferenciaDocumento(QStringLiteral("OF"), Destino).trimmed().toInt();
        if (!ExisteCompra(QStringLiteral("SELECT TOP 1 NumeroOrden FROM OORDEN WHERE NumeroOrden = ? AND "
                                         "NumeroSecuencia = ?"),
                          {orden, ParteReferenciaDocumento(QStringLiteral("SEC"), Destino).trimmed().toInt()}) &&
            !ExisteCompra(QStringLiteral("SELECT TOP 1 Numero FROM ORDEN WHERE Numero = ?"), {orden})) {
            MensajeAviso(QStringLiteral("¡No existe la Orden de Fabricación ni la Secuencia!"));
            return false;
        }
    } else if (EsReferenciaOT(Destino)) {
        if (!ExisteCompra(QStringLiteral("SELECT TOP 1 NumeroOrden FROM ORDENF WHERE NumeroOrden = ?"),
                          {ParteReferenciaDocumento(QStringLiteral("OT"), Destino).trimmed().toInt()})) {
            MensajeAviso(QStringLiteral("¡No existe la Orden de Trabajo!"));
            return false;
        }
    } else if ((EsReferenciaUC(Destino) || EsReferenciaUE(Destino)) && !UnidadComprobada(Destino)) {
        return false;
    }
    return true;
}

// False only when the user declines to order again for the same destination; in the other cases
// the rule lets the line through.
bool TReglasPedidoCompra::ReglasDestino()
{
    const QString destino = L("Destino")->AsString().trimmed();
    const QString articulo = L("CodigoArticulo")->AsString().trimmed();
    // A subcontracted operation's line (its article and destination the same "OF:" text) is exempt.
    if (!((EsReferenciaOF(destino) && EsCodigoSinPrefijo(articulo)) || EsReferenciaOT(destino) ||
          EsReferenciaUC(destino) || EsReferenciaUE(destino)))
        return true;
    if (EsReferenciaOF(destino))
        AvisoOrdenCerrada(destino);
    // Only a line being inserted is compared. One being edited is already in LPEDIDOC and would be
    // found as its own duplicate.
    if (Lineas->State() != TDataSetState::dsInsert)
        return true;
    // One match is enough, whichever order it is in; its number and line go into the question, for
    // example (120/3).
    const QVariantMap otra = bd::Fila(QStringLiteral("SELECT TOP 1 NumeroPedido, Linea FROM LPEDIDOC WHERE "
                                                     "CodigoArticulo = ? AND Destino = ?"),
                                      {articulo, destino});
    if (otra.isEmpty())
        return true;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¡Ya existe un pedido para este destino (") +
                            otra.value(QStringLiteral("NumeroPedido")).toString() + u'/' +
                            otra.value(QStringLiteral("Linea")).toString() +
                            QStringLiteral(")!. ¿Desea continuar en cualquier caso?"),
                        QStringLiteral("NO"), respuesta);
    return respuesta == u"SI";
}

// Returns false only for a delivery before the order's date. A weekend, where dayOfWeek gives 6
// for Saturday and 7 for Sunday, is reported and accepted.
bool TReglasPedidoCompra::ValidacionFechaEntrega(bool Siempre)
{
    const TField *entrega = L("FechaEntrega");
    // The empty date the file keeps for none is no delivery date either.
    if (entrega->IsNull() || entrega->AsDateTime() <= FechaVacia())
        return true;
    // Only the days are compared, without the time, so delivery on the order's own day is valid.
    const QDate dia = entrega->AsDateTime().date();
    if (dia < C("Fecha")->AsDateTime().date()) {
        MensajeAviso(QStringLiteral("¡La Fecha de Entrega no puede ser menor que la Fecha del Pedido!"));
        return false;
    }
    // Told once: as the column is left, or at the post when the column was never left.
    if ((!Siempre || !Modificado("FechaEntrega")) && dia.dayOfWeek() >= 6)
        MensajeInformacion(QStringLiteral("La Fecha de Entrega es Sábado o Domingo"));
    return true;
}

// The order of the steps matters: the article may set quantity and price, the quantity may then
// change the price, and the amount is computed after both. It returns false only for an operation
// reference that cannot be read.
bool TReglasPedidoCompra::AsignarValoresLinea(const QString &NombreCampo)
{
    if (EsImportacionDatos || EsImportacionOfertas || !LineasEnEdicion())
        return true;
    if (L("Estado")->AsString().trimmed().isEmpty())
        L("Estado")->SetAsString(ParametroCompra(QStringLiteral("SituacionPedido")));
    // Copied again although NuevaLinea did so, because the header may have changed since the line
    // was started.
    L("CodigoProveedor")->SetAsInteger(Proveedor());
    L("Fecha")->SetValue(C("Fecha")->Value());
    const QString articulo = L("CodigoArticulo")->AsString().trimmed();
    // Both the column left and its mark are required, so passing through an untouched article does
    // not overwrite a price typed by hand.
    if (NombreCampo == u"CodigoArticulo" && Modificado("CodigoArticulo")) {
        // ValoresArticulo and ValoresCantidad use the result of OperacionOF without testing it, so
        // an unreadable reference has to be stopped before they are called.
        if (EsReferenciaOF(articulo) && !OperacionOF(articulo))
            return false;
        ValoresArticulo();
    }
    if (NombreCampo == u"Cantidad" && Modificado("Cantidad")) {
        if (EsReferenciaOF(articulo) && !OperacionOF(articulo))
            return false;
        ValoresCantidad();
    }
    // The marks include those added by the steps above: ValoresArticulo marks Precio, so a changed
    // article brings a new amount even when its quantity stays the same.
    if (Modificado("Cantidad") || Modificado("Precio") || Modificado("Dto1") || Modificado("Dto2") ||
        Modificado("Dto3"))
        Importe();
    // The quantity that was typed is the source and the other is derived: Cantidad2 goes through
    // "MedidaACompra", Cantidad or a new article through "CompraAMedida". One call converts in one
    // direction only.
    if (((NombreCampo == u"Cantidad" || NombreCampo == u"CodigoArticulo") && CamposModificados.contains(NombreCampo)) ||
        (NombreCampo == u"Cantidad2" && Modificado("Cantidad2"))) {
        // Read again because PrecioUnidadObra may have put the unit's article in place of the
        // typed reference.
        const QString codigo = L("CodigoArticulo")->AsString().trimmed();
        if (MDAlmacen && MDAlmacen->TieneUnidadAlternativa(codigo, QStringLiteral("Compra"))) {
            if (NombreCampo == u"Cantidad2")
                L("Cantidad")
                    ->SetValue(MDAlmacen
                                   ->ConvertirCantidad(DecimalCompra(L("Cantidad2")->Value()), codigo,
                                                       QStringLiteral("MedidaACompra"))
                                   .ToVariant());
            else
                L("Cantidad2")
                    ->SetValue(MDAlmacen
                                   ->ConvertirCantidad(DecimalCompra(L("Cantidad")->Value()), codigo,
                                                       QStringLiteral("CompraAMedida"))
                                   .ToVariant());
        }
    }
    return true;
}

// Fills the line from its article in three ways: an operation's terms, a plain article's supplier
// terms, or a work-order unit. Units come last, as PrecioUnidadObra may replace the article code
// that the earlier tests read. AsignarValoresLinea must have checked an operation reference
// beforehand.
void TReglasPedidoCompra::ValoresArticulo()
{
    const QString articulo = L("CodigoArticulo")->AsString().trimmed();
    const Decimal cambio = DecimalCompra(C("Cambio")->Value());
    if (MDAlmacen) {
        L("PorcentajeIVA")
            ->SetValue(MDAlmacen->PorcentajeIVACompra(Proveedor(), articulo, ModalidadIVASerie).ToVariant());
        L("PorcentajeRgo")
            ->SetValue(MDAlmacen->PorcentajeRgoCompra(Proveedor(), articulo, ModalidadIVASerie).ToVariant());
    }
    // The extended description is copied only when this general parameter is "SI"; otherwise the
    // line keeps its own.
    const bool ampliada =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("IncorporarDAmpliadaCompra")).trimmed() == u"SI";
    if (EsReferenciaOF(articulo)) {
        const auto [orden, secuencia] = *OperacionOF(articulo);
        const QVariantMap op = bd::Fila(QStringLiteral("SELECT CodigoComponente, Cantidad, NumeroOperacion, "
                                                       "FactorConversionCompra FROM OORDEN WHERE NumeroOrden = ? AND "
                                                       "NumeroSecuencia = ?"),
                                        {orden, secuencia}, bd::SiHayTabla());
        if (!op.isEmpty() && MDAlmacen) {
            const QString ruta =
                bd::Valor(QStringLiteral("SELECT CodigoRuta FROM ORDEN WHERE Numero = ?"), {orden}, bd::SiHayTabla())
                    .toString();
            const QString componente = op.value(QStringLiteral("CodigoComponente")).toString();
            const int operacion = op.value(QStringLiteral("NumeroOperacion")).toInt();
            const QVariantList e = ItemsEspecificacion(
                MDAlmacen->MirarEspecificacionOperacion(Proveedor(), componente, ruta, operacion, orden, secuencia,
                                                        QStringLiteral("Descripcion;DescripcionAmpliada;Precio"), 0));
            // The items follow the order of the names requested. Fewer than three is taken as no
            // terms, and the line keeps what it had.
            if (e.size() >= 3) {
                L("Descripcion")->SetValue(e[0]);
                if (ampliada)
                    L("DescripcionAmpliada")->SetValue(e[1]);
                L("Precio")->SetValue(e[2]);
            }
            // With article and destination the same text, ReglasDestino leaves the line out of its
            // question about repeated orders.
            L("Destino")->SetAsString(articulo);
            // A zero factor counts as 1, so it cannot wipe out the quantity. An operation for 500
            // with a factor of 0.2 is ordered as 100.
            Decimal factor = DecimalCompra(op.value(QStringLiteral("FactorConversionCompra")));
            if (factor.IsZero())
                factor = Decimal(1);
            const Decimal cantidad = DecimalCompra(op.value(QStringLiteral("Cantidad"))) * factor;
            L("Cantidad")->SetValue(cantidad.ToVariant());
            // The lookup by range needs the quantity just computed. Its price, when there is one,
            // replaces the general price set above.
            const QVariantList r = ItemsEspecificacion(
                MDAlmacen->MirarEspecificacionRangoOperacion(Proveedor(), componente, ruta, operacion, orden, secuencia,
                                                             C("Fecha")->AsDateTime(), cantidad, cambio, 0));
            if (!r.isEmpty())
                L("Precio")->SetValue(r[0]);
        }
    } else if (EsCodigoSinPrefijo(articulo)) {
        const QVariantMap a = bd::Fila(QStringLiteral("SELECT Version, LoteMinimo, LoteOptimo FROM ARTICULO WHERE "
                                                      "Codigo = ?"),
                                       {articulo});
        if (MDAlmacen && MDAlmacen->ControlVersion())
            L("Version")->SetValue(a.value(QStringLiteral("Version")));
        // A quantity already typed is respected. An empty one takes LoteMinimo or, if that is
        // zero, LoteOptimo: with 0 and 50 the line asks for 50.
        if (DecimalCompra(L("Cantidad")->Value()).IsZero()) {
            const Decimal minimo = DecimalCompra(a.value(QStringLiteral("LoteMinimo")));
            L("Cantidad")
                ->SetValue(
                    (minimo.IsZero() ? DecimalCompra(a.value(QStringLiteral("LoteOptimo"))) : minimo).ToVariant());
            // Marked as if it had been typed, so that leaving the quantity column runs
            // ValoresCantidad and its price by range.
            CamposModificados << QStringLiteral("Cantidad");
        }
        const QVariantList e =
            ItemsEspecificacion(MDAlmacen ? MDAlmacen->MirarEspecificacionProveedor(
                                                Proveedor(), articulo,
                                                QStringLiteral("Descripcion;DescripcionAmpliada;PrecioCompra"), cambio)
                                          : QVariant());
        if (e.size() >= 3) {
            L("Descripcion")->SetValue(e[0]);
            if (ampliada)
                L("DescripcionAmpliada")->SetValue(e[1]);
            L("Precio")->SetValue(e[2]);
        }
    }
    // Marked even when no terms were found, so that AsignarValoresLinea recomputes the amount.
    CamposModificados << QStringLiteral("Precio");
    if (EsReferenciaUC(articulo) || EsReferenciaUE(articulo))
        PrecioUnidadObra(articulo);
}

// The reference is kept in Destino because the article field may be overwritten with the unit's
// real article. If the unit is not found, the destination is the only thing changed.
void TReglasPedidoCompra::PrecioUnidadObra(const QString &Articulo)
{
    L("Destino")->SetAsString(Articulo);
    const QVariantList clave{
        ParteReferenciaDocumento(QStringLiteral("OT"), Articulo).trimmed().toInt(),
        ParteReferenciaDocumento(EsReferenciaUC(Articulo) ? QStringLiteral("UC") : QStringLiteral("UE"), Articulo)
            .trimmed()};
    if (EsReferenciaUC(Articulo)) {
        const QVariantMap u = bd::Fila(QStringLiteral("SELECT CodigoArticulo, Cantidad, FechaFinal, Precio, Descuento "
                                                      "FROM UDADCOM WHERE NumeroOrden = ? AND Unidad = ?"),
                                       clave, bd::SiHayTabla());
        if (u.isEmpty())
            return;
        const QString codigo = u.value(QStringLiteral("CodigoArticulo")).toString().trimmed();
        Decimal factor(1);
        if (!codigo.isEmpty()) {
            L("CodigoArticulo")->SetAsString(codigo);
            const Decimal leido = DecimalCompra(bd::Valor(
                QStringLiteral("SELECT ISNULL(FactorConversionCompra, 0) FROM ARTICULO WHERE Codigo = ?"), {codigo}));
            // A factor of zero or an article not found leaves 1, which also keeps the division
            // below from dividing by zero.
            if (!leido.IsZero())
                factor = leido;
        }
        // The quantity is divided and the price multiplied by the same factor, so their product
        // stays the same but for rounding to 6 decimals: 100 at 2 with a factor of 4 becomes 25 at
        // 8, and both make 200.
        L("Cantidad")->SetValue(DecimalCompra(u.value(QStringLiteral("Cantidad"))).Divided(factor, 6).ToVariant());
        L("FechaEntrega")->SetValue(u.value(QStringLiteral("FechaFinal")));
        L("Precio")->SetValue((DecimalCompra(u.value(QStringLiteral("Precio"))) * factor).ToVariant());
        L("Dto1")->SetValue(u.value(QStringLiteral("Descuento")));
    } else {
        const QVariantMap u = bd::Fila(QStringLiteral("SELECT Cantidad, FechaFinal, PrecioTrabajos, PrecioMateriales "
                                                      "FROM UDADEXT WHERE NumeroOrden = ? AND Unidad = ?"),
                                       clave, bd::SiHayTabla());
        if (u.isEmpty())
            return;
        // This kind of unit has no article to take a factor from, so its quantity is used
        // unconverted.
        L("Cantidad")->SetValue(u.value(QStringLiteral("Cantidad")));
        L("FechaEntrega")->SetValue(u.value(QStringLiteral("FechaFinal")));
        // The price is the sum of both parts: 30 of PrecioTrabajos and 12 of PrecioMateriales give
        // 42.
        L("Precio")->SetValue((DecimalCompra(u.value(QStringLiteral("PrecioTrabajos"))) +
                               DecimalCompra(u.value(QStringLiteral("PrecioMateriales"))))
                                  .ToVariant());
    }
    CamposModificados << QStringLiteral("Cantidad");
}

// Prices the line again for its quantity at the header's date and exchange rate. An operation ends
// after its own range lookup; the discounts and the quotation's cost below concern the other
// lines. Without MDAlmacen nothing changes.
void TReglasPedidoCompra::ValoresCantidad()
{
    if (!MDAlmacen)
        return;
    const QString articulo = L("CodigoArticulo")->AsString().trimmed();
    const Decimal cambio = DecimalCompra(C("Cambio")->Value());
    const Decimal cantidad = DecimalCompra(L("Cantidad")->Value());
    L("PorcentajeIVA")->SetValue(MDAlmacen->PorcentajeIVACompra(Proveedor(), articulo, ModalidadIVASerie).ToVariant());
    L("PorcentajeRgo")->SetValue(MDAlmacen->PorcentajeRgoCompra(Proveedor(), articulo, ModalidadIVASerie).ToVariant());
    if (EsReferenciaOF(articulo)) {
        // Relies on AsignarValoresLinea having just read this same reference successfully.
        const auto [orden, secuencia] = *OperacionOF(articulo);
        const QVariantMap op =
            bd::Fila(QStringLiteral("SELECT CodigoComponente, NumeroOperacion FROM OORDEN WHERE NumeroOrden = ? AND "
                                    "NumeroSecuencia = ?"),
                     {orden, secuencia}, bd::SiHayTabla());
        if (op.isEmpty())
            return;
        const QString ruta =
            bd::Valor(QStringLiteral("SELECT CodigoRuta FROM ORDEN WHERE Numero = ?"), {orden}, bd::SiHayTabla())
                .toString();
        const QVariantList r = ItemsEspecificacion(MDAlmacen->MirarEspecificacionRangoOperacion(
            Proveedor(), op.value(QStringLiteral("CodigoComponente")).toString(), ruta,
            op.value(QStringLiteral("NumeroOperacion")).toInt(), orden, secuencia, C("Fecha")->AsDateTime(), cantidad,
            cambio, 0));
        if (!r.isEmpty())
            L("Precio")->SetValue(r[0]);
        return;
    }
    const QVariantList r = ItemsEspecificacion(MDAlmacen->MirarEspecificacionRangoProveedor(
        Proveedor(), articulo, C("Fecha")->AsDateTime(), cantidad, cambio));
    // Price and discounts are written together, so the discounts of one range do not stay beside
    // the price of another. With fewer than four items the line keeps its own.
    if (r.size() >= 4) {
        L("Precio")->SetValue(r[0]);
        L("Dto1")->SetValue(r[1]);
        L("Dto2")->SetValue(r[2]);
        L("Dto3")->SetValue(r[3]);
    }
    // A line bought for a customer order line of an article without terms of
    // this supplier: the cost its quotation priced it at.
    const QString destino = L("Destino")->AsString().trimmed();
    // A destination without "PC:", or a supplier that has a PROVARTI row for the article, ends
    // here with the price set above.
    if (!destino.contains(QLatin1String("PC:")) ||
        bd::Valor(
            QStringLiteral("SELECT CodigoProveedor FROM PROVARTI WHERE CodigoProveedor = ? AND CodigoArticulo = ?"),
            {Proveedor(), articulo}, bd::SiHayTabla())
            .isValid())
        return;
    // From "PC:450/7", dropping three characters and cutting at the slash gives 450, and the part
    // after the slash gives 7. A part that is not a number reads as 0 and ends the search.
    const int registro = destino.mid(3).section(u'/', 0, 0).trimmed().toInt();
    const int linea = destino.section(u'/', 1, 1).trimmed().toInt();
    if (registro == 0 || linea == 0)
        return;
    const QVariantMap oferta = bd::Fila(
        QStringLiteral("SELECT LO.TipoPrecio, LO.PrecioCosto FROM LPEDIDO LP INNER JOIN LOFERTA LO ON LO.NumeroOferta "
                       "= LP.NumeroOferta AND LO.Linea = LP.LineaOferta WHERE LP.NumeroRegistro = ? AND LP.Linea = ?"),
        {registro, linea}, bd::SiHayTabla());
    // No quotation line reads as a cost of zero, and then the price stays as it was; so it does
    // for a line priced by "Tarifa".
    const Decimal coste = DecimalCompra(oferta.value(QStringLiteral("PrecioCosto")));
    if (coste.IsZero() || oferta.value(QStringLiteral("TipoPrecio")).toString().trimmed() == u"Tarifa")
        return;
    L("Precio")->SetValue(coste.ToVariant());
    // Cleared so that discounts already on the line do not reduce the cost.
    for (const char *dto : {"Dto1", "Dto2", "Dto3"})
        L(dto)->SetAsInteger(0);
}

// Works from the quantity, price and discounts as they now stand, so it must follow any step that
// sets them. The decimals are those of the header's currency, or 2 without ModuloDatos.
void TReglasPedidoCompra::Importe()
{
    const int decimales = ModuloDatos ? ModuloDatos->DecimalesMoneda(C("CodigoMoneda")->AsInteger()) : 2;
    L("Importe")->SetValue(ImporteDescontado(DecimalCompra(L("Cantidad")->Value()), DecimalCompra(L("Precio")->Value()),
                                             DecimalCompra(L("Dto1")->Value()), DecimalCompra(L("Dto2")->Value()),
                                             DecimalCompra(L("Dto3")->Value()), decimales)
                               .ToVariant());
}

// ---- a line's life ----

void TReglasPedidoCompra::AntesDeGrabarLinea()
{
    // The stored article has to be read before the post replaces it. Resetting first drops a note
    // left by a post that did not finish, and a new line leaves it unset, so DespuesDeGrabarLinea
    // has nothing to undo.
    articuloAnterior_.reset();
    if (Lineas->State() == TDataSetState::dsEdit)
        articuloAnterior_ =
            bd::Valor(QStringLiteral("SELECT CodigoArticulo FROM LPEDIDOC WHERE NumeroPedido = ? AND Linea = ?"),
                      {L("NumeroPedido")->AsInteger(), L("Linea")->AsInteger()})
                .toString()
                .trimmed();
}

// Does nothing when no hook is installed or the reference cannot be read.
void TReglasPedidoCompra::IniciarOperacionSubcontratada()
{
    const auto &generar = TMDCompras::Ganchos().GenerarPartePorDefecto;
    const auto operacion = OperacionOF(L("CodigoArticulo")->AsString());
    if (!generar || !operacion)
        return;
    // The clock is read once, so both pairs of date and time passed on are identical.
    const QDateTime fecha = C("Fecha")->AsDateTime(), ahora = Clock::Now();
    generar(0, operacion->first, operacion->second, fecha, ahora, fecha, ahora, QStringLiteral("Iniciar Operacion"));
}

// Removes only parts of this operation on the header's present date with GradoAvance '1' and
// operator 0, so those entered under another operator stay. Articulo is a parameter because after
// an edit the old reference is no longer in the line.
void TReglasPedidoCompra::AnularInicioOperacionSubcontratada(const QString &Articulo)
{
    const auto operacion = OperacionOF(Articulo);
    if (!operacion)
        return;
    bd::Ejecutar(QStringLiteral("DELETE FROM PARTE WHERE NumeroOrden = ? AND NumeroSecuencia = ? AND Fecha = ? AND "
                                "GradoAvance = '1' AND CodigoOperario = 0"),
                 {operacion->first, operacion->second, C("Fecha")->AsDateTime()}, bd::SiHayTabla());
}

void TReglasPedidoCompra::DespuesDeGrabarLinea(bool Insertada)
{
    // Emptied before the early return below, because any post, even one made for the header,
    // settles the line's pending changes.
    CamposModificados.clear();
    // A line posted only to take over header data needs none of the follow-up: parts, reports and
    // the order's state stay as they are.
    if (MotivoGrabacion == u"ModificacionCabecera")
        return;
    // The start part follows the operation as it now stands: the old one goes, a new one is made.
    if (articuloAnterior_ && EsReferenciaOF(*articuloAnterior_))
        AnularInicioOperacionSubcontratada(*articuloAnterior_);
    if (EsReferenciaOF(L("CodigoArticulo")->AsString()))
        IniciarOperacionSubcontratada();
    articuloAnterior_.reset();
    const TMDCompras::TGanchos &g = TMDCompras::Ganchos();
    // Reports need the setting at "SI" and a hook to make them; each hook is tested before it is
    // called.
    if (g.GenerarInfInspPedidoC && g.GenerarInfInspPedidoC() == u"SI" && g.GenerarInformeInspeccion) {
        // A new line gets its reports without a question. For an edited one "SI" first deletes the
        // old reports, so that they are not left beside the new ones, and any other answer leaves
        // them alone.
        bool generar = Insertada;
        if (!Insertada) {
            QString respuesta;
            MensajeConfirmacion(QStringLiteral("¡La línea del pedido puede tener Informes de Inspección asociados!. "
                                               "¿Desea generarlos de nuevo?. (Si contesta NO debería ajustarlos "
                                               "manualmente)."),
                                QStringLiteral("NO"), respuesta);
            generar = respuesta == u"SI";
            if (generar && g.EliminarInformeInspeccion)
                g.EliminarInformeInspeccion(ReferenciaLinea());
        }
        if (generar)
            g.GenerarInformeInspeccion(ReferenciaLinea(), QStringLiteral("Generar"));
    }
    // Comes after the post, when the table already holds the line's new state for the order's
    // state to follow.
    if (MDCompras)
        MDCompras->AsignaEstadoPedido(L("NumeroPedido")->AsInteger());
}

// Has to run while the line can still be read, since its fields lead to the reports, the start
// part, the quotation and the requests. A state that cannot be updated is told to the user but
// does not stop the deletion.
void TReglasPedidoCompra::AntesDeEliminarLinea()
{
    const TMDCompras::TGanchos &g = TMDCompras::Ganchos();
    if (g.EliminarInformeInspeccion)
        g.EliminarInformeInspeccion(ReferenciaLinea());
    const QString articulo = L("CodigoArticulo")->AsString();
    if (EsReferenciaOF(articulo))
        AnularInicioOperacionSubcontratada(articulo);
    const int oferta = L("NumeroOferta")->AsInteger(), lineaOferta = L("LineaOferta")->AsInteger();
    // Both numbers are needed to find a quotation line; a 0 in either means there is none to give
    // back. The line's state is set before that of the whole quotation.
    if (oferta != 0 && lineaOferta != 0) {
        if (g.AsignaEstadoOfertadaLOferta && !g.AsignaEstadoOfertadaLOferta(oferta, lineaOferta))
            MensajeAviso(QStringLiteral("¡El estado de la linea de oferta Nº ") + QString::number(oferta) +
                         QStringLiteral(" no ha sido actualizado a ofertada!"));
        if (g.AsignaEstadoOferta && !g.AsignaEstadoOferta(oferta))
            MensajeAviso(QStringLiteral("¡El estado global de la oferta Nº ") + QString::number(oferta) +
                         QStringLiteral(" no ha sido asignado!"));
    }
    if (!MDCompras)
        return;
    // Every request line the purchase line served gets its state back, each request its global state once.
    QList<QPair<int, int>> solicitudes;
    // The rows are gathered first and handled once the query has ended, so LSOLIMAT is not being
    // read while the states change. The order by request is what lets the loop below recognise the
    // last line of each one.
    bd::Recorrer(
        QStringLiteral("SELECT NumeroSolicitud, Linea FROM LSOLIMAT WHERE NumeroPedido = ? AND LineaPedido = ? ORDER "
                       "BY NumeroSolicitud, Linea"),
        {L("NumeroPedido")->AsInteger(), L("Linea")->AsInteger()},
        [&](const sql::Statement &Fila) {
            solicitudes.append({Fila.Value(0).toInt(), Fila.Value(1).toInt()});
        },
        bd::SiHayTabla());
    for (qsizetype i = 0; i < solicitudes.size(); ++i) {
        const auto [solicitud, linea] = solicitudes[i];
        if (!MDCompras->AsignaEstadoCursadaLSolicitud(solicitud, linea))
            MensajeAviso(QStringLiteral("¡El estado de la linea de solicitud Nº ") + QString::number(solicitud) + u'|' +
                         QString::number(linea) + QStringLiteral(" no ha sido actualizado a cursada!"));
        // A request is complete when the list ends or the next entry has another number: for 10/1,
        // 10/2 and 12/1 the global state is set after 10/2 and after 12/1.
        if ((i + 1 == solicitudes.size() || solicitudes[i + 1].first != solicitud) &&
            !MDCompras->AsignaEstadoSolicitudMaterial(solicitud))
            MensajeAviso(QStringLiteral("¡El estado global de la solicitud Nº ") + QString::number(solicitud) +
                         QStringLiteral(" no ha sido asignado!"));
    }
}

void TReglasPedidoCompra::DespuesDeEliminarLinea()
{
    // Skipped when the deletion belongs to a header change or to a multiple deletion, where the
    // state is not worked out line by line.
    if (MotivoGrabacion == u"ModificacionCabecera" || EliminacionMultiple || !MDCompras)
        return;
    // The number comes from the header, because the deleted line is no longer there to give it.
    MDCompras->AsignaEstadoPedido(C("NumeroPedido")->AsInteger());
}

} // namespace qvn
