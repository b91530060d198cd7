/*
 * Fills in and checks a receipt's header and lines, reaching the header's fields through C and the
 * line's through L. The supplier's code brings its terms and rate into the header, and the line
 * rules then work with that supplier, date and rate. A line passes its checks before it takes any
 * values, and CamposModificados decides which values are worked out again. The amount comes last
 * because it depends on quantity, price and discounts. The modules MDAlmacen, MDCompras and
 * ModuloDatos may be null; the steps that need them are then skipped or fall back to a default.
 */
#include "ReglasEntrada.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <purchasing/EfectosEntrada.h>
#include <purchasing/MDCompras.h>
#include <warehouse/FuncionesAlmacen.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// Warns and yields false in one expression, so a check can return it at once or store it and go on
// to the next check.
bool FallaConAviso(const QString &Texto)
{
    MensajeAviso(Texto);
    return false;
}

// Expects a COUNT query: a null or missing result converts to 0 and so counts as not existing.
bool Existe(const QString &Sentencia, const QVariantList &Valores)
{
    return bd::Valor(Sentencia, Valores, bd::SiHayTabla()).toInt() > 0;
}

// The production order and sequence of an "OF:" reference.
std::pair<int, int> OperacionReferencia(const QString &Referencia)
{
    // A part that is not a number becomes 0 through toInt, so a malformed reference goes on to
    // look up order or sequence 0 rather than stopping here.
    return {ParteReferenciaDocumento(QStringLiteral("OF"), Referencia).toInt(),
            ParteReferenciaDocumento(QStringLiteral("SEC"), Referencia).toInt()};
}

} // namespace

// A value that cannot be read as a Decimal also gives 0, so the arithmetic on amounts needs no
// null checks.
Decimal CifraCampoEntrada(const TField *Campo)
{
    return Decimal::FromVariant(Campo->Value()).value_or(Decimal());
}

int TReglasEntrada::NumeroRegistro() const
{
    return C("NumeroRegistro")->AsInteger();
}

int TReglasEntrada::Proveedor() const
{
    return C("CodigoProveedor")->AsInteger();
}

// ---- header ----

void TReglasEntrada::NuevaCabecera()
{
    // One reading of the clock serves both fields; two readings around midnight could pair one
    // day's date with the next day's time.
    const QDateTime ahora = Clock::Now();
    C("Fecha")->SetAsDateTime(QDateTime(ahora.date(), QTime(0, 0)));
    // The time sits on 30 December 1899, day zero of Delphi-style date-times, so the field carries
    // no real date. Rebuilding it from hour, minute and second drops the milliseconds:
    // 14:05:37.250 is kept as 14:05:37.
    C("Hora")->SetAsDateTime(
        QDateTime(QDate(1899, 12, 30), QTime(ahora.time().hour(), ahora.time().minute(), ahora.time().second())));
    C("Cambio")->SetAsInteger(1);
    C("NumeroAsiento")->SetAsInteger(0);
}

bool TReglasEntrada::DefectosCliente(int CodigoProveedor, bool Silencioso)
{
    const QVariantMap p = bd::Fila(QStringLiteral("SELECT * FROM PROVEEDR WHERE Codigo = ?"), {CodigoProveedor});
    if (p.isEmpty()) {
        // Silencioso holds back only this message; the supplier's own notice and the homologation
        // warning below do not depend on it. The header is still untouched when false is returned.
        if (!Silencioso)
            MensajeAviso(QStringLiteral("¡ No existe el Proveedor !"));
        return false;
    }
    const auto valor = [&p](const char *Campo) { return p.value(QString::fromLatin1(Campo)); };
    MostrarAviso(QStringLiteral("Aviso de Recepción:"), valor("TextoAviso").toString());
    if (MDCompras && MDCompras->Parametro(QStringLiteral("AlertaAvisosHomologacion")) == u"SI" &&
        valor("Homologado").toString().trimmed() != u"SI")
        MensajeAviso(QStringLiteral("¡Proveedor No Homologado!"));
    // These fields have the same name in PROVEEDR and in the header. They are copied as they are,
    // so an empty value of the new supplier also replaces what an earlier supplier left.
    for (const char *campo : {"DtoComercial", "DtoPPago", "RgoFinanciacion", "CodigoTransporte", "CodigoFPago"})
        C(campo)->SetValue(valor(campo));
    const QString portes = valor("TipoPortes").toString().trimmed();
    // A supplier without a carriage type takes the purchasing parameter instead, or stays blank
    // when there is no purchasing module.
    C("TipoPortes")
        ->SetAsString(portes.isEmpty() && MDCompras ? MDCompras->Parametro(QStringLiteral("TipoPortes")) : portes);
    // Unlike the terms above, a blank here keeps the header's current reception address.
    if (!valor("CodigoDireccionRecepcion").toString().trimmed().isEmpty())
        C("CodigoDireccionRecepcion")->SetValue(valor("CodigoDireccionRecepcion"));
    if (MDCompras) {
        C("PorcentajeIVAPortes")->SetValue(MDCompras->PorcentajeIVAPortes(CodigoProveedor).ToVariant());
        C("PorcentajeRgoPortes")->SetValue(MDCompras->PorcentajeRgoPortes(CodigoProveedor).ToVariant());
    }
    C("CodigoMoneda")->SetValue(valor("CodigoMoneda"));
    // A currency that is not kept is taken at par.
    const QVariant cambio =
        bd::Valor(QStringLiteral("SELECT Cambio FROM MONEDA WHERE Codigo = ?"), {valor("CodigoMoneda").toInt()});
    C("Cambio")->SetValue(cambio.isValid() && !cambio.isNull() ? cambio : QVariant(1));
    return true;
}

// Both checks run even when the first fails, so the user may get two warnings. ValidacionClave
// passes false, which lets the key be checked before a supplier is chosen; only the post of a new
// receipt demands one.
bool TReglasEntrada::ValidacionCabecera(bool DesdeGrabacion)
{
    bool correcto = true;
    // The first date accepted is 1 January 1990; 31 December 1989 is refused.
    if (C("Fecha")->AsDateTime().date() < QDate(1990, 1, 1))
        correcto = FallaConAviso(QStringLiteral("¡La Fecha no es válida!"));
    if (DesdeGrabacion && Cabecera->State() == TDataSetState::dsInsert && Proveedor() == 0)
        correcto = FallaConAviso(QStringLiteral("¡Debe asignar el Código del Proveedor!"));
    return correcto;
}

// ---- lines ----

bool TReglasEntrada::NuevaLinea()
{
    // A result of 0 means no number is left, and the line is then refused before any of its fields
    // is set.
    const int linea = efectos_entrada::SiguienteLinea(NumeroRegistro());
    if (linea == 0)
        return FallaConAviso(QStringLiteral("¡ No se pueden añadir más líneas al registro !"));
    L("Linea")->SetAsInteger(linea);
    L("FechaCaducidad")->Clear();
    if (MDAlmacen && MDAlmacen->ControlAlmacenes())
        L("CodigoAlmacenEntrada")->SetAsString(MDAlmacen->Parametro(QStringLiteral("AlmacenEntrada")).trimmed());
    return true;
}

bool TReglasEntrada::ValidacionLinea(const QString &CampoSeleccionado)
{
    // Returning here also skips AsignarValoresLinea, so the values the import writes into the line
    // are kept. EsImportacionDatos is different: it leaves the checks running and stops only the
    // values.
    if (EsImportacionPedidos)
        return true;
    const auto revisa = [&CampoSeleccionado](const char *Campo) {
        return CampoSeleccionado.isEmpty() || CampoSeleccionado == QLatin1String(Campo);
    };
    // A failure does not end the run: each selected check gets its turn and may warn. The article
    // goes before the destination because its check can replace CodigoArticulo, which the
    // destination check reads to choose the warehouse.
    bool correcto = true;
    const QString almacen = L("CodigoAlmacenEntrada")->AsString().trimmed();
    if (revisa("CodigoAlmacenEntrada") && !almacen.isEmpty() &&
        !Existe(QStringLiteral("SELECT COUNT(*) FROM NALMACEN WHERE Codigo = ?"), {almacen}))
        correcto = FallaConAviso(QStringLiteral("No existe el Almacén"));
    const QString ubicacion = L("Ubicacion")->AsString().trimmed();
    if (revisa("Ubicacion") && !ubicacion.isEmpty() &&
        !Existe(QStringLiteral("SELECT COUNT(*) FROM UBICCION WHERE Codigo = ?"), {ubicacion}))
        correcto = FallaConAviso(QStringLiteral("¡No existe la Ubicacion!"));
    if (revisa("CodigoArticulo") && !ValidacionArticulo())
        correcto = false;
    if (revisa("Destino") && !ValidacionDestino())
        correcto = false;
    // Values are worked out only for a line that passed, so a refused code does not overwrite the
    // price, description or amount.
    if (correcto)
        AsignarValoresLinea(CampoSeleccionado);
    return correcto;
}

// Tries the text in order: a plain code known for this supplier, a production order operation, a
// work-order unit, and last a code handed to AltaArticulo. The first kind that matches decides the
// result. An empty code passes.
bool TReglasEntrada::ValidacionArticulo()
{
    const QString texto = L("CodigoArticulo")->AsString().trimmed();
    if (texto.isEmpty() || !MDAlmacen)
        return true;
    QString articulo;
    if (EsCodigoSinPrefijo(texto) && MDAlmacen->ExisteCodigoProveedorArticulo(Proveedor(), texto, articulo)) {
        // The lookup may give back a different code from the one typed; the line must hold the one
        // found, since later queries search ARTICULO by it.
        if (articulo != texto)
            L("CodigoArticulo")->SetAsString(articulo);
        const QString aviso =
            bd::Valor(QStringLiteral("SELECT TextoAviso FROM ARTICULO WHERE Codigo = ?"), {articulo}).toString();
        // The notice is kept as one text with a middle dot between its lines; the dots become line
        // breaks only in the copy shown.
        if (!aviso.trimmed().isEmpty())
            MostrarAviso(QStringLiteral("Aviso de Recepción:"), QString(aviso).replace(u'·', QStringLiteral("\r\n")));
        // Only a warning: the line is still accepted. It needs the parameter on, an article marked
        // Homologable and no HOMOARTI row for this pair of supplier and article.
        if (MDCompras && MDCompras->Parametro(QStringLiteral("AlertaAvisosHomologacion")) == u"SI" &&
            bd::Valor(QStringLiteral("SELECT Homologable FROM ARTICULO WHERE Codigo = ?"), {articulo})
                    .toString()
                    .trimmed() == u"SI" &&
            !Existe(QStringLiteral("SELECT COUNT(*) FROM HOMOARTI WHERE CodigoProveedor = ? AND CodigoArticulo = ?"),
                    {Proveedor(), articulo}))
            MensajeAviso(QStringLiteral("¡Artículo No Homologado!"));
        return true;
    }
    if (EsReferenciaOF(texto)) {
        const auto [orden, secuencia] = OperacionReferencia(texto);
        // A closed order only informs the user; what refuses the line is an operation that is
        // missing or is not "Externa".
        if (bd::Valor(QStringLiteral("SELECT Situacion FROM ORDEN WHERE Numero = ?"), {orden}, bd::SiHayTabla())
                .toString()
                .trimmed() == u"Cerrada")
            MensajeInformacion(QStringLiteral("¡La Orden de Fabricación está cerrada!"));
        const QVariant tipo =
            bd::Valor(QStringLiteral("SELECT TipoOperacion FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
                      {orden, secuencia}, bd::SiHayTabla());
        if (!tipo.isValid())
            return FallaConAviso(QStringLiteral("¡No existe el Artículo ni la Orden de Fabricación!"));
        if (tipo.toString().trimmed() != u"Externa")
            return FallaConAviso(QStringLiteral("¡La operación no es Externa!"));
        return true;
    }
    // Both kinds of unit follow the same path and differ in the reference's part, the table
    // searched and the message. A closed work order informs without refusing, as with production
    // orders.
    if (EsReferenciaUC(texto) || EsReferenciaUE(texto)) {
        const bool comercial = EsReferenciaUC(texto);
        const int ot = ParteReferenciaDocumento(QStringLiteral("OT"), texto).toInt();
        const QString unidad = ParteReferenciaDocumento(comercial ? QStringLiteral("UC") : QStringLiteral("UE"), texto);
        if (bd::Valor(QStringLiteral("SELECT Situacion FROM ORDENF WHERE Numero = ?"), {ot}, bd::SiHayTabla())
                .toString()
                .trimmed() == u"Cerrada")
            MensajeInformacion(QStringLiteral("¡La Orden de Trabajo está cerrada!"));
        if (!Existe(QStringLiteral("SELECT COUNT(*) FROM ") +
                        (comercial ? QStringLiteral("UDADCOM") : QStringLiteral("UDADEXT")) +
                        QStringLiteral(" WHERE NumeroOrden = ? AND Unidad = ?"),
                    {ot, unidad}))
            return FallaConAviso(comercial ? QStringLiteral("¡No existe la Unidad Comercial!")
                                           : QStringLiteral("¡No existe la Unidad Externa!"));
        return true;
    }
    // Reached by codes that neither the supplier lookup nor the reference forms recognised. When
    // AltaArticulo returns false the line is refused; otherwise the description is read from the
    // article's row.
    if (!MDAlmacen->AltaArticulo(texto))
        return false;
    L("Descripcion")->SetValue(bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {texto}));
    L("PorcentajeIVA")
        ->SetValue(MDAlmacen->PorcentajeIVACompra(L("CodigoProveedor")->AsInteger(), texto, {}).ToVariant());
    return true;
}

// A destination that is an order or unit reference returns before the quality step, so the
// warehouse is redirected only for the rest, an empty destination included.
bool TReglasEntrada::ValidacionDestino()
{
    const QString destino = L("Destino")->AsString().trimmed();
    if (EsReferenciaOF(destino)) {
        const auto [orden, secuencia] = OperacionReferencia(destino);
        // Either lookup is enough: with order 120 on file, sequence 99 is accepted even if that
        // operation does not exist. The warning appears only when both fail.
        if (!Existe(QStringLiteral("SELECT COUNT(*) FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
                    {orden, secuencia}) &&
            !Existe(QStringLiteral("SELECT COUNT(*) FROM ORDEN WHERE Numero = ?"), {orden}))
            return FallaConAviso(QStringLiteral("¡No existe la Orden de Fabricación ni la Secuencia!"));
        return true;
    }
    if (EsReferenciaOT(destino)) {
        if (!Existe(QStringLiteral("SELECT COUNT(*) FROM ORDENF WHERE Numero = ?"),
                    {ParteReferenciaDocumento(QStringLiteral("OT"), destino).toInt()}))
            return FallaConAviso(QStringLiteral("¡No existe la Orden de Trabajo!"));
        return true;
    }
    if (EsReferenciaUC(destino) || EsReferenciaUE(destino))
        return true;
    if (!MDAlmacen || !MDAlmacen->ControlAlmacenes() ||
        MDAlmacen->Parametro(QStringLiteral("AlmacenCalidad")).trimmed().isEmpty())
        return true;
    const QString inspeccion =
        bd::Valor(QStringLiteral("SELECT GenerarInfInspRecepcion FROM PARACALI"), {}, bd::SiHayTabla())
            .toString()
            .trimmed();
    // This overwrites the warehouse already on the line, whether it came from NuevaLinea or was
    // typed.
    if (inspeccion == u"SI" || inspeccion == u"OP")
        L("CodigoAlmacenEntrada")->SetAsString(AlmacenEntradaCalidad(L("CodigoArticulo")->AsString().trimmed()));
    return true;
}

QString TReglasEntrada::AlmacenEntradaCalidad(const QString &CodigoArticulo)
{
    if (!MDAlmacen)
        return {};
    // CodigoGama can hold several codes, one per line: "A1\r\nB2" is tried as A1, then B2. The
    // first whose PiezasContables is "SI" settles the quality warehouse. An article without codes
    // skips the loop and gets AlmacenSalida.
    const QString gamas =
        bd::Valor(QStringLiteral("SELECT CodigoGama FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo}).toString();
    for (const QString &gama : gamas.split(QRegularExpression(QStringLiteral("[\r\n]+")), Qt::SkipEmptyParts))
        if (bd::Valor(QStringLiteral("SELECT PiezasContables FROM GCNTROL WHERE Codigo = ?"), {gama.trimmed()},
                      bd::SiHayTabla())
                .toString()
                .trimmed() == u"SI")
            return MDAlmacen->Parametro(QStringLiteral("AlmacenCalidad")).trimmed();
    return MDAlmacen->Parametro(QStringLiteral("AlmacenSalida")).trimmed();
}

// Works in steps, each started by the field just left: the article brings terms, destination and
// quantity, and the quantity brings the alternative unit and the price for its range. The amount
// step at the end looks only at CamposModificados, so it also runs for an empty NombreCampo.
void TReglasEntrada::AsignarValoresLinea(const QString &NombreCampo)
{
    if (EsImportacionPedidos || EsImportacionDatos || !MDAlmacen)
        return;
    // Read once, before the unit branch below may replace CodigoArticulo, so every later test in
    // this call still sees the reference that was entered.
    const QString articulo = L("CodigoArticulo")->AsString().trimmed();
    const Decimal cambio = CifraCampoEntrada(C("Cambio"));
    if (NombreCampo == u"CodigoArticulo" && CamposModificados.contains(QStringLiteral("CodigoArticulo"))) {
        L("Ubicacion")->SetAsString(MDAlmacen->UbicacionEntradaAlmacen(L("CodigoAlmacenEntrada")->AsString()));
        L("PorcentajeIVA")->SetValue(MDAlmacen->PorcentajeIVACompra(Proveedor(), articulo, {}).ToVariant());
        L("PorcentajeRgo")->SetValue(MDAlmacen->PorcentajeRgoCompra(Proveedor(), articulo, {}).ToVariant());
        // Both lists ask for four values in the same order and differ only in the name of the
        // discount field, so valores[3] is the first discount either way. With fewer than four
        // values the line keeps its description, price and discount.
        const QVariant e = MDAlmacen->MirarEspecificacionProveedor(
            Proveedor(), articulo,
            EsReferenciaUC(articulo) ? QStringLiteral("Descripcion;DescripcionAmpliada;PrecioCompra;Descuento")
                                     : QStringLiteral("Descripcion;DescripcionAmpliada;PrecioCompra;DtoLinea1"),
            cambio);
        const QVariantList valores = e.isValid() ? e.toList() : QVariantList();
        if (valores.size() >= 4) {
            L("Descripcion")->SetValue(valores[0]);
            if (ModuloDatos &&
                ModuloDatos->CampoParamGenerales(QStringLiteral("IncorporarDAmpliadaVenta")).trimmed() == u"SI")
                L("DescripcionAmpliada")->SetValue(valores[1]);
            L("Precio")->SetValue(valores[2]);
            L("Dto1")->SetValue(valores[3]);
            CamposModificados << QStringLiteral("Precio");
        }
        if (EsReferenciaOF(articulo)) {
            const auto [orden, secuencia] = OperacionReferencia(articulo);
            // The goods go back to the operation they were bought for, so the reference entered as
            // the article also becomes the destination.
            L("Destino")->SetAsString(articulo);
            L("Cantidad")
                ->SetValue(bd::Valor(QStringLiteral("SELECT Cantidad FROM OORDEN WHERE NumeroOrden = ? AND "
                                                    "NumeroSecuencia = ?"),
                                     {orden, secuencia}, bd::SiHayTabla()));
        } else if (EsReferenciaUC(articulo) || EsReferenciaUE(articulo)) {
            const bool comercial = EsReferenciaUC(articulo);
            const int ot = ParteReferenciaDocumento(QStringLiteral("OT"), articulo).toInt();
            const QString unidad =
                ParteReferenciaDocumento(comercial ? QStringLiteral("UC") : QStringLiteral("UE"), articulo);
            L("Destino")->SetAsString(articulo);
            const QVariantMap u = bd::Fila(QStringLiteral("SELECT * FROM ") +
                                               (comercial ? QStringLiteral("UDADCOM") : QStringLiteral("UDADEXT")) +
                                               QStringLiteral(" WHERE NumeroOrden = ? AND Unidad = ?"),
                                           {ot, unidad}, bd::SiHayTabla());
            // A commercial unit that names an article puts it in place of the reference. Destino
            // was set just before from the reference, so the link to the work order is not lost.
            if (comercial && !u.value(QStringLiteral("CodigoArticulo")).toString().trimmed().isEmpty())
                L("CodigoArticulo")->SetValue(u.value(QStringLiteral("CodigoArticulo")));
            L("Cantidad")->SetValue(u.value(QStringLiteral("Cantidad")));
        }
        // Marked whether or not the quantity changed, which makes the amount step run in this same
        // call. For an operation with Cantidad 20 at a price of 3.00 and no discounts, leaving the
        // article field gives an Importe of 60.00.
        CamposModificados << QStringLiteral("Cantidad");
    }
    if (NombreCampo == u"Cantidad" && CamposModificados.contains(QStringLiteral("Cantidad"))) {
        if (MDAlmacen->TieneUnidadAlternativa(articulo, QStringLiteral("Compra")))
            L("Cantidad2")
                ->SetValue(
                    MDAlmacen
                        ->ConvertirCantidad(CifraCampoEntrada(L("Cantidad")), articulo, QStringLiteral("CompraAMedida"))
                        .ToVariant());
        // Operation references keep the price they have. For the rest, terms found for this
        // quantity and date replace the price and all three discounts, including those typed by
        // hand.
        if (!EsReferenciaOF(articulo)) {
            const QVariant r = MDAlmacen->MirarEspecificacionRangoProveedor(
                Proveedor(), articulo, C("Fecha")->AsDateTime(), CifraCampoEntrada(L("Cantidad")), cambio);
            const QVariantList valores = r.isValid() ? r.toList() : QVariantList();
            if (valores.size() >= 4) {
                L("Precio")->SetValue(valores[0]);
                L("Dto1")->SetValue(valores[1]);
                L("Dto2")->SetValue(valores[2]);
                L("Dto3")->SetValue(valores[3]);
            }
        }
    }
    // One changed field is enough, and the break keeps the amount from being worked out again for
    // each further one. It must stay after the steps above, which may have just set these same
    // fields.
    for (const char *campo : {"Cantidad", "Precio", "Dto1", "Dto2", "Dto3"})
        if (CamposModificados.contains(QString::fromLatin1(campo))) {
            // Rounding follows the receipt's currency, with two decimals when ModuloDatos is not
            // there.
            const int decimales = ModuloDatos ? ModuloDatos->DecimalesMoneda(C("CodigoMoneda")->AsInteger()) : 2;
            L("Importe")->SetValue(ImporteDescontado(CifraCampoEntrada(L("Cantidad")), CifraCampoEntrada(L("Precio")),
                                                     CifraCampoEntrada(L("Dto1")), CifraCampoEntrada(L("Dto2")),
                                                     CifraCampoEntrada(L("Dto3")), decimales)
                                       .ToVariant());
            break;
        }
}

} // namespace qvn
