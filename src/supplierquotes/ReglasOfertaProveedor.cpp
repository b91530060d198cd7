/*
 * Applies the rules of a supplier offer to its header and line datasets: numbering, supplier
 * defaults, line checks and completion, saving lines again and inserting between them. A line
 * passes through ValidacionLinea, which resolves the article code, checks the column's list value
 * and then has CompletarLinea derive the dependent fields. CamposModificados carries the changed
 * field names from one step to the next, and ForzadoRecalculoLineas makes every field count as
 * changed while RegrabarLineas runs. InsertarLinea leaves a freed number in ContadorLineas and
 * raises EsInsercionLinea, which NuevaLinea reads to number the next line.
 */
#include "ReglasOfertaProveedor.h"

#include "MDOfProveedor.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/AvisosTexto.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

#include <QRegularExpression>

namespace qvn {

namespace {

// An "RU:" reference's article, route and operation.
struct TOperacionRuta
{
    QString Articulo, Ruta;
    int Operacion = 0;
};

// "RU:A100/1/20" gives article A100, route 1 and operation 20. Missing parts come out empty, or 0
// for the operation. Callers test EsReferenciaRU first, since the split counts on finding the
// prefix.
TOperacionRuta OperacionRuta(const QString &Referencia)
{
    const QStringList Partes = Referencia.mid(Referencia.indexOf(QLatin1String("RU:")) + 3).split(u'/');
    return {Partes.value(0).trimmed(), Partes.value(1).trimmed(), Partes.value(2).trimmed().toInt()};
}

// The route operation's row; empty without it (or without the routes installed).
QVariantMap FilaOperacionRuta(const TOperacionRuta &O, const QString &Columnas)
{
    // Columnas becomes part of the SQL text, so callers pass literal column names; the key values
    // travel as parameters.
    return bd::Fila(QStringLiteral("SELECT ") + Columnas +
                        QStringLiteral(" FROM OPERCION WHERE CodigoArticulo = ? AND CodigoRuta = ? AND "
                                       "NumeroOperacion = ?"),
                    {O.Articulo, O.Ruta, O.Operacion}, bd::SiHayTabla());
}

bool ParametroSI(const QString &Valor)
{
    return Valor.trimmed() == u"SI";
}

bool IncorporarDAmpliada()
{
    return ModuloDatos && ParametroSI(ModuloDatos->CampoParamGenerales(QStringLiteral("IncorporarDAmpliadaCompra")));
}

// The value at Indice of a lookup's list, when it has one that reads.
QVariant ValorLista(const QVariant &Lista, int Indice)
{
    const QVariantList L = Lista.toList();
    // A value that is no list, or a list too short, gives an invalid variant, which Asignar skips
    // so the line's field stays as it was.
    return Indice < L.size() ? L[Indice] : QVariant();
}

} // namespace

TReglasOfertaProveedor::TReglasOfertaProveedor(TQVNTable *Cabecera, TQVNTable *Lineas)
    : TReglasDocumento(Cabecera, Lineas)
{}

int TReglasOfertaProveedor::NumeroOferta() const
{
    return C("NumeroOferta")->AsInteger();
}

int TReglasOfertaProveedor::Proveedor() const
{
    return C("CodigoProveedor")->AsInteger();
}

// ---- header ----

bool TReglasOfertaProveedor::NumeroDeSerie(const QString &Codigo, int &Numero)
{
    // The payment method and VAT mode of the series are kept in the two members for later:
    // DefectosProveedor prefers that payment method, and CompletarLinea passes the VAT mode to its
    // rate lookups. Without the data module the numbering callback answers -1.
    return NumeroSerieDocumento(
        Codigo, [](int Serie) { return MDOfProveedor ? MDOfProveedor->NuevoNumeroOferta(Serie) : -1; }, Numero,
        FormaPagoSerie, ModalidadIVASerie);
}

void TReglasOfertaProveedor::SinSerie()
{
    // Clears what an earlier series left. With 0 here, DefectosProveedor goes back to the
    // supplier's own payment method.
    FormaPagoSerie = 0;
    ModalidadIVASerie.clear();
}

bool TReglasOfertaProveedor::ValidacionClave()
{
    // Only a header being inserted has its number checked; a saved one passes as it is. 999999999
    // is accepted and 1000000000 refused.
    if (Cabecera->State() != TDataSetState::dsInsert)
        return true;
    const qint64 Numero = C("NumeroOferta")->AsLargeInt();
    if (Numero >= 1 && Numero <= 999999999)
        return true;
    MensajeAviso(QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !"));
    return false;
}

// Fills the header from the supplier's row and returns false, with no field touched, when there is
// none. A failed query counts as no supplier. Silencioso drops the message for callers that have
// checked the supplier themselves.
bool TReglasOfertaProveedor::DefectosProveedor(int CodigoProveedor, bool Silencioso)
{
    QVariantMap P;
    try {
        P = bd::Fila(QStringLiteral("SELECT * FROM PROVEEDR WHERE Codigo = ?"), {CodigoProveedor});
    } catch (const sql::SqlError &) {
    }
    if (P.isEmpty()) {
        if (!Silencioso)
            MensajeAviso(QStringLiteral("¡ No existe el Proveedor !"));
        return false;
    }
    // Each default on its own: a column the supplier file lacks leaves its field as it was.
    const auto Copiar = [&](const char *Campo, const QVariant &Valor) {
        if (Valor.isValid())
            C(Campo)->SetValue(Valor);
    };
    const auto Del = [&](const char *Campo) { return P.value(QString::fromLatin1(Campo)); };
    Copiar("CodigoTransporte", Del("CodigoTransporte"));
    // A payment method set by the series wins: with 3 in FormaPagoSerie and 5 in the supplier's
    // row, 3 is written.
    Copiar("CodigoFPago", FormaPagoSerie != 0 ? QVariant(FormaPagoSerie) : Del("CodigoFPago"));
    for (const char *Campo :
         {"Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "DtoPPago",
          "RgoFinanciacion", "DtoComercial", "CodigoMoneda", "CodigoDireccionRecepcion"})
        Copiar(Campo, Del(Campo));
    // A supplier without a carriage type takes the one in the purchase parameters, or an empty one
    // if that is missing too.
    QString Portes = Del("TipoPortes").toString().trimmed();
    if (Portes.isEmpty())
        Portes = bd::Valor(QStringLiteral("SELECT TOP 1 TipoPortes FROM PARACCOM"), {}, bd::SiHayTabla())
                     .toString()
                     .trimmed();
    C("TipoPortes")->SetAsString(Portes);
    // Reads the currency from the header, so it must come after the copy above has put the
    // supplier's currency there. A currency without a rate counts as 1.
    const QVariant Cambio =
        bd::Valor(QStringLiteral("SELECT Cambio FROM MONEDA WHERE Codigo = ?"), {C("CodigoMoneda")->AsInteger()});
    C("Cambio")->SetValue(Cambio.isValid() && !Cambio.isNull() ? Cambio : QVariant(1));
    return true;
}

// True only for a saved header being edited whose date, supplier or rate differs from
// DatosAnteriores. A header in insert state gives false.
bool TReglasOfertaProveedor::CambioPreciaLineas() const
{
    return Cabecera->State() == TDataSetState::dsEdit && ModuloDatos &&
           ModuloDatos->HaCambiadoValorCampo(Cabecera, QStringLiteral("Fecha;CodigoProveedor;Cambio"), DatosAnteriores);
}

bool TReglasOfertaProveedor::CopiarCabeceraALineas()
{
    try {
        // Each line carries its own copy of the supplier and of our reference, cut to 20
        // characters as in NuevaLinea. A false result makes RegrabarLineas undo its whole
        // transaction.
        bd::Ejecutar(
            QStringLiteral("UPDATE LOFERTAP SET CodigoProveedor = ?, NuestraReferencia = ? WHERE NumeroOferta = ?"),
            {Proveedor(), C("NuestraReferencia")->AsString().left(20), NumeroOferta()});
    } catch (const sql::SqlError &) {
        return false;
    }
    return true;
}

// Validates and saves every line of the offer again as one unit: the first line refused, or any
// error, undoes them all.
bool TReglasOfertaProveedor::RegrabarLineas()
{
    TTransaccion Transaccion;
    if (!Transaccion.Iniciada())
        return false;
    // Makes Cambiado true for any field, so CompletarLinea works out the amounts again although
    // nobody typed in the lines.
    ForzadoRecalculoLineas = true;
    bool Correcto = true;
    try {
        Lineas->DisableControls();
        Lineas->First();
        while (Correcto && !Lineas->Eof()) {
            Lineas->Cancel();
            Lineas->Edit();
            // Names left from the previous line would otherwise count as changes of this one.
            CamposModificados.clear();
            if (!ValidacionLinea({})) {
                Lineas->Cancel();
                Correcto = false;
                break;
            }
            Lineas->Post();
            Lineas->Next();
        }
        Correcto = Correcto && CopiarCabeceraALineas();
    } catch (const std::exception &) {
        Lineas->Cancel();
        Correcto = false;
    }
    // Reached after success, refusal or a caught exception alike. Left raised, the flag would
    // force a recalculation on every later edit, and the controls would stay frozen without the
    // enable call.
    ForzadoRecalculoLineas = false;
    CamposModificados.clear();
    Lineas->EnableControls();
    if (!Correcto) {
        // The database is rolled back first, so the refresh reads the lines as they were before
        // the attempt.
        Transaccion.Deshacer();
        Lineas->Refresh();
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
        return false;
    }
    return Transaccion.Finalizar();
}

// ---- lines ----

void TReglasOfertaProveedor::NuevaLinea()
{
    L("CodigoProveedor")->SetValue(C("CodigoProveedor")->Value());
    L("FechaOferta")->SetValue(C("Fecha")->Value());
    L("FechaValidez")->SetValue(C("FechaValidez")->Value());
    L("NuestraReferencia")->SetAsString(C("NuestraReferencia")->AsString().left(20));
    L("Estado")->SetAsString(EstadoOfProveedor::Ofertada);
    L("NumeroSolicitud")->SetAsInteger(0);
    L("LineaSolicitud")->SetAsInteger(0);
    if (!EsInsercionLinea)
        ContadorLineas =
            bd::Valor(QStringLiteral("SELECT MAX(Linea) FROM LOFERTAP WHERE NumeroOferta = ?"), {NumeroOferta()})
                .toInt() +
            1;
    L("NumeroOferta")->SetAsInteger(NumeroOferta());
    L("Linea")->SetAsInteger(ContadorLineas);
}

// Tries the code as an article first, then as a route, manufacturing order, commercial unit or
// external unit reference, and last offers to create the article. Each reference form returns from
// its own branch, so a mistyped reference is refused and does not reach the article creation.
bool TReglasOfertaProveedor::ResolverCodigoArticulo()
{
    const QString Codigo = L("CodigoArticulo")->AsString().trimmed();
    QString Articulo;
    // With a supplier on the header the lookup also takes that supplier into account. The code it
    // finds comes back in Articulo and replaces the typed one when they differ, so later steps
    // read the line with the article's own code.
    const bool Existe =
        MDAlmacen && (Proveedor() != 0 ? MDAlmacen->ExisteCodigoProveedorArticulo(Proveedor(), Codigo, Articulo)
                                       : MDAlmacen->ExisteCodigoArticulo(Codigo, Articulo));
    if (Existe) {
        if (Articulo != Codigo)
            L("CodigoArticulo")->SetAsString(Articulo);
        const QString Aviso =
            bd::Valor(QStringLiteral("SELECT TextoAviso FROM ARTICULO WHERE Codigo = ?"), {Articulo}).toString();
        if (!Aviso.trimmed().isEmpty())
            MostrarAviso(QStringLiteral("Aviso de Oferta de Proveedor:"), Aviso);
        return true;
    }
    if (EsReferenciaRU(Codigo)) {
        const QVariantMap Fila = FilaOperacionRuta(OperacionRuta(Codigo), QStringLiteral("TipoOperacion"));
        if (Fila.isEmpty()) {
            MensajeAviso(QStringLiteral("¡No existe la operación exterior!"));
            return false;
        }
        if (Fila.value(QStringLiteral("TipoOperacion")).toString().trimmed() != u"Externa") {
            MensajeAviso(QStringLiteral("¡La operación no es Externa!"));
            return false;
        }
        return true;
    }
    if (EsReferenciaOF(Codigo)) {
        // An operation that does not exist reads as empty text, which also differs from "Externa",
        // so this one test covers both cases.
        if (bd::Valor(QStringLiteral("SELECT TipoOperacion FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
                      {ParteReferenciaDocumento(QStringLiteral("OF"), Codigo).toInt(),
                       ParteReferenciaDocumento(QStringLiteral("SEC"), Codigo).toInt()},
                      bd::SiHayTabla())
                .toString()
                .trimmed() != u"Externa") {
            MensajeAviso(QStringLiteral("¡La operación no es Externa!"));
            return false;
        }
        return true;
    }
    // Both kinds of unit get the same check; each tuple holds the test, the table, the name of the
    // reference's unit part and the message. The order number is compared as an integer and the
    // unit as text.
    for (const auto &[EsUnidad, Tabla, Parte, Aviso] :
         {std::tuple{&EsReferenciaUC, "UDADCOM", "UC", "¡No existe la Unidad Comercial!"},
          std::tuple{&EsReferenciaUE, "UDADEXT", "UE", "¡No existe la Unidad Externa!"}}) {
        if (!EsUnidad(Codigo))
            continue;
        if (!bd::Valor(QStringLiteral("SELECT 1 FROM ") + QString::fromLatin1(Tabla) +
                           QStringLiteral(" WHERE NumeroOrden = ? AND Unidad = ?"),
                       {ParteReferenciaDocumento(QStringLiteral("OT"), Codigo).toInt(),
                        ParteReferenciaDocumento(QString::fromLatin1(Parte), Codigo)},
                       bd::SiHayTabla())
                 .isValid()) {
            MensajeAviso(QString::fromUtf8(Aviso));
            return false;
        }
        return true;
    }
    // The code is neither an article nor a reference. If the article is not created the line is
    // refused; once created, its description and VAT rate are read for the line.
    if (!MDAlmacen || !MDAlmacen->AltaArticulo(Codigo))
        return false;
    L("Descripcion")
        ->SetValue(bd::Valor(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {Codigo}));
    L("PorcentajeIVA")->SetAsBCD(MDAlmacen->PorcentajeIVACompra(L("CodigoProveedor")->AsInteger(), Codigo, {}));
    return true;
}

// An empty CampoSeleccionado asks for the check of the whole line, a name for that of one column.
// False means the line or column must not be accepted; a database error is shown and counts as a
// refusal.
bool TReglasOfertaProveedor::ValidacionLinea(const QString &CampoSeleccionado)
{
    if (CampoSeleccionado.isEmpty() && Cabecera->State() == TDataSetState::dsInsert && Proveedor() == 0) {
        MensajeAviso(QStringLiteral("¡Debe asignar el Código del Proveedor!"));
        return false;
    }
    try {
        // Skipped when another column is checked, which spares the lookups and keeps the article's
        // warning from showing again. An empty code is accepted here.
        if ((CampoSeleccionado.isEmpty() || CampoSeleccionado == u"CodigoArticulo") &&
            !L("CodigoArticulo")->AsString().trimmed().isEmpty() && !ResolverCodigoArticulo())
            return false;
        // When ColumnaActual is set, its column decides the list check and the completion, even
        // over the one the caller named.
        const QString Columna = ColumnaActual ? ColumnaActual() : CampoSeleccionado;
        if (!ValorEnListaColumna(Columna))
            return false;
        // Comes last because it reads the article code that ResolverCodigoArticulo may have
        // replaced.
        CompletarLinea(Columna);
    } catch (const sql::SqlError &E) {
        MensajeAviso(QString::fromUtf8(E.what()));
        return false;
    }
    return true;
}

void TReglasOfertaProveedor::DescripcionOperacionRuta(const QString &Referencia)
{
    const QVariantMap Fila =
        FilaOperacionRuta(OperacionRuta(Referencia), QStringLiteral("Descripcion, DescripcionAmpliada"));
    // An unknown operation leaves the line's descriptions as they are.
    if (Fila.isEmpty())
        return;
    L("Descripcion")->SetAsString(Fila.value(QStringLiteral("Descripcion")).toString());
    if (IncorporarDAmpliada())
        L("DescripcionAmpliada")->SetAsString(Fila.value(QStringLiteral("DescripcionAmpliada")).toString());
}

// Works in a fixed order: destination, article, quantity, amount, second quantity. Each step reads
// what the earlier ones wrote, so moving one changes the result.
void TReglasOfertaProveedor::CompletarLinea(const QString &CampoSeleccionado)
{
    // Lines coming from requests are left exactly as the import fills them.
    if (EsImportacionSolicitudes || !MDAlmacen)
        return;
    const QString Columna = EsImportacionOperaciones ? QStringLiteral("CodigoArticulo") : CampoSeleccionado;
    const auto Cambiado = [this](const char *Campo) {
        return ForzadoRecalculoLineas || CamposModificados.contains(QString::fromLatin1(Campo));
    };
    // What a step writes counts as changed for the steps after it.
    const auto Asignar = [this](const char *Campo, const QVariant &Valor) {
        // A lookup without a value neither clears the field nor marks it as changed, so what the
        // line already had survives.
        if (!Valor.isValid() || Valor.isNull())
            return;
        L(Campo)->SetValue(Valor);
        if (!CamposModificados.contains(QString::fromLatin1(Campo)))
            CamposModificados << QString::fromLatin1(Campo);
    };
    const QString Articulo = L("CodigoArticulo")->AsString().trimmed();
    const auto PorcentajesIVA = [&] {
        // Read from the line at each call, because the article step can replace a unit reference
        // after Articulo was taken.
        const QString A = L("CodigoArticulo")->AsString().trimmed();
        Asignar("PorcentajeIVA", MDAlmacen->PorcentajeIVACompra(Proveedor(), A, ModalidadIVASerie).ToVariant());
        Asignar("PorcentajeRgo", MDAlmacen->PorcentajeRgoCompra(Proveedor(), A, ModalidadIVASerie).ToVariant());
    };
    const Decimal Cambio = C("Cambio")->AsBCD();

    const QString Destino = L("Destino")->AsString();
    if (Cambiado("Destino") && EsReferenciaRU(Destino))
        DescripcionOperacionRuta(Destino);

    if (Columna == u"CodigoArticulo" && Cambiado("CodigoArticulo")) {
        if (EsReferenciaRU(Articulo)) {
            DescripcionOperacionRuta(Articulo);
            // The reference is kept in Destino too, so the line still names its route operation
            // there.
            Asignar("Destino", Articulo);
        } else {
            if (MDAlmacen->ControlVersion())
                Asignar("Version",
                        bd::Valor(QStringLiteral("SELECT Version FROM ARTICULO WHERE Codigo = ?"), {Articulo}));
            PorcentajesIVA();
            // The result is a list in the order of the names requested, read below by index 0 to
            // 3; a change to the names must be matched there.
            const QVariant E = MDAlmacen->MirarEspecificacionProveedor(
                Proveedor(), Articulo,
                QStringLiteral("Descripcion;DescripcionAmpliada;PrecioCompra;UnidadAlternativaCompra"), Cambio);
            Asignar("Descripcion", ValorLista(E, 0));
            if (IncorporarDAmpliada())
                Asignar("DescripcionAmpliada", ValorLista(E, 1));
            Asignar("Precio", ValorLista(E, 2));
            Asignar("UnidadMedida", ValorLista(E, 3));
            // Neither the supplier's terms nor the line gave a unit, so the article's own is used.
            if (L("UnidadMedida")->AsString().trimmed().isEmpty())
                Asignar("UnidadMedida",
                        bd::Valor(QStringLiteral("SELECT UnidadMedida FROM ARTICULO WHERE Codigo = ?"), {Articulo}));
            // Even when no price was found the price counts as changed, so the amount below is
            // worked out again for the new article.
            if (!CamposModificados.contains(QStringLiteral("Precio")))
                CamposModificados << QStringLiteral("Precio");
        }
        const QString OT = ParteReferenciaDocumento(QStringLiteral("OT"), Articulo);
        // The reference moves to Destino and the unit's article takes its place. If unit 3 of
        // order 120 is for 5 of A100, "UC:120/3" leaves Destino "UC:120/3", CodigoArticulo "A100"
        // and Cantidad 5, and that quantity then enters the amount.
        if (EsReferenciaUC(Articulo)) {
            Asignar("Destino", Articulo);
            const QVariantMap U =
                bd::Fila(QStringLiteral("SELECT CodigoArticulo, Cantidad, FechaFinal FROM UDADCOM WHERE NumeroOrden = "
                                        "? AND Unidad = ?"),
                         {OT.toInt(), ParteReferenciaDocumento(QStringLiteral("UC"), Articulo)}, bd::SiHayTabla());
            if (!U.value(QStringLiteral("CodigoArticulo")).toString().trimmed().isEmpty())
                Asignar("CodigoArticulo", U.value(QStringLiteral("CodigoArticulo")));
            Asignar("Cantidad", U.value(QStringLiteral("Cantidad")));
            Asignar("FechaEntrega", U.value(QStringLiteral("FechaFinal")));
        } else if (EsReferenciaUE(Articulo)) {
            // Unlike a commercial unit, an external one has no article read for it, so the
            // reference stays as the line's code as well as its destination.
            Asignar("Destino", Articulo);
            const QVariantMap U = bd::Fila(
                QStringLiteral("SELECT Cantidad, FechaFinal FROM UDADEXT WHERE NumeroOrden = ? AND Unidad = ?"),
                {OT.toInt(), ParteReferenciaDocumento(QStringLiteral("UE"), Articulo)}, bd::SiHayTabla());
            Asignar("Cantidad", U.value(QStringLiteral("Cantidad")));
            Asignar("FechaEntrega", U.value(QStringLiteral("FechaFinal")));
        }
    }

    if (Columna == u"Cantidad" && Cambiado("Cantidad")) {
        PorcentajesIVA();
        // Looks for the supplier's terms for this quantity on the offer's date: price first, then
        // the three discounts. Without a result the line keeps its present price and discounts.
        const QVariant R =
            MDAlmacen->MirarEspecificacionRangoProveedor(Proveedor(), L("CodigoArticulo")->AsString().trimmed(),
                                                         C("Fecha")->AsDateTime(), L("Cantidad")->AsBCD(), Cambio);
        if (R.isValid() && !R.isNull()) {
            Asignar("Precio", ValorLista(R, 0));
            Asignar("Dto1", ValorLista(R, 1));
            Asignar("Dto2", ValorLista(R, 2));
            Asignar("Dto3", ValorLista(R, 3));
        }
    }

    // Does not depend on the column being left: a price or quantity written by the steps above
    // triggers it just as a typed one does, which is why it follows them.
    if (Cambiado("Cantidad") || Cambiado("Precio") || Cambiado("Dto1") || Cambiado("Dto2") || Cambiado("Dto3"))
        Asignar("Importe",
                MDAlmacen
                    ->CalculaImporteLinea(L("Cantidad")->AsBCD(), L("Precio")->AsBCD(), L("Dto1")->AsBCD(),
                                          L("Dto2")->AsBCD(), L("Dto3")->AsBCD(), C("CodigoMoneda")->AsInteger())
                    .ToVariant());

    const QString A = L("CodigoArticulo")->AsString().trimmed();
    if (((Columna == u"Cantidad" && Cambiado("Cantidad")) || (Columna == u"Cantidad2" && Cambiado("Cantidad2")) ||
         (Columna == u"CodigoArticulo" && Cambiado("CodigoArticulo"))) &&
        MDAlmacen->TieneUnidadAlternativa(A, QStringLiteral("Compra"))) {
        // The quantity just typed is the source and the other is converted from it, so the user's
        // own figure is not overwritten. After an article change Cantidad is the source.
        if (Columna == u"Cantidad2")
            Asignar(
                "Cantidad",
                MDAlmacen->ConvertirCantidad(L("Cantidad2")->AsBCD(), A, QStringLiteral("MedidaACompra")).ToVariant());
        else
            Asignar(
                "Cantidad2",
                MDAlmacen->ConvertirCantidad(L("Cantidad")->AsBCD(), A, QStringLiteral("CompraAMedida")).ToVariant());
    }
}

QStringList TReglasOfertaProveedor::VersionesArticulo(const QString &CodigoArticulo) const
{
    QStringList Versiones;
    const QVariantMap A =
        bd::Fila(QStringLiteral("SELECT Version, OtrasVersiones FROM ARTICULO WHERE Codigo = ?"), {CodigoArticulo});
    if (A.isEmpty())
        return Versiones;
    // The current version goes first and the others follow, one per text line, without blanks or
    // repeats: version B with others A, B and C gives B, A, C. An unknown article gives an empty
    // list.
    Versiones << A.value(QStringLiteral("Version")).toString().trimmed();
    for (const QString &Otra :
         A.value(QStringLiteral("OtrasVersiones")).toString().split(QRegularExpression(QStringLiteral("\r?\n"))))
        if (!Otra.trimmed().isEmpty() && !Versiones.contains(Otra.trimmed()))
            Versiones << Otra.trimmed();
    return Versiones;
}

// Frees the number of the current line for a new one by moving that line and those after it. It
// adds no line itself: on true, the next NuevaLinea takes the number.
bool TReglasOfertaProveedor::InsertarLinea()
{
    if (LineasEnEdicion())
        Lineas->Cancel();
    if (Lineas->IsEmpty() || !ModuloDatos)
        return false;
    const int Linea = L("Linea")->AsInteger();
    if (bd::Valor(QStringLiteral("SELECT NumeroPedido FROM LPEDIDOC WHERE NumeroOferta = ? AND LineaOferta >= ?"),
                  {NumeroOferta(), Linea})
            .isValid()) {
        MensajeAviso(QStringLiteral("¡No es posible la inserción en la posición actual porque hay líneas de oferta "
                                    "asignadas a pedidos!"));
        return false;
    }
    // InsertaLineaTablaOK moves the lines in one unit of work, joining this one.
    TTransaccion Transaccion;
    if (!Transaccion.Iniciada() || !ModuloDatos->InsertaLineaTablaOK(Lineas, Lineas->GetBookmark())) {
        Transaccion.Deshacer();
        return false;
    }
    if (!Transaccion.Finalizar())
        return false;
    // Set only once the move is committed, so a failure leaves the numbering as it was. The flag
    // stays up after returning because NuevaLinea has yet to read it.
    ContadorLineas = Linea;
    EsInsercionLinea = true;
    return true;
}

} // namespace qvn
