/*
 * Prints the customer order lines report, grouped and totalled according to the classification in
 * ListadoPedidosClasificacion. The constructor lays out the bands once with provisional texts; at
 * the start of a run QuickReportBeforePrint loads the rows into LPedido and sets group
 * expressions, headings and footer captions for the chosen classification. While the report goes
 * through LPedido, the handlers of both groups and of the detail read its current row and fill the
 * labels whose content varies, looking up names and order data as they go. All these handlers read
 * the same classification, so it has to stay unchanged during a run, and a new classification
 * needs a branch in each of them.
 */
#include "Peqrlped.h"

#include "BandasListados.h"
#include "CantidadesPedido.h"
#include "ListadoPedidos.h"

#include <genew/data/Mensajes.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/listados/Geneprev.h>
#include <genew/listados/RestriccionesListado.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <sales/SentenciasVentas.h>

namespace qvn {

namespace {

// Layout of the rows loaded into LPedido; the number is the text length and is 0 for the types
// that need none. The names are used again as strings in the fields, group expressions and sums,
// so a rename has to be made in all of them, including the odd capitals of CantidadPendienteSUm.
// The columns ending in Sum are separate from the printed ones: the detail shows Cantidad, whereas
// the footers add CantidadSum.
const std::vector<TColumnaListado> ColumnasLineas = {
    {"NumeroRegistro", TFieldType::ftInteger, 0},
    {"Linea", TFieldType::ftInteger, 0},
    {"Fecha", TFieldType::ftDateTime, 0},
    {"CodigoCliente", TFieldType::ftInteger, 0},
    {"SuLineaPedido", TFieldType::ftString, 20},
    {"CodigoArticulo", TFieldType::ftString, 30},
    {"Descripcion", TFieldType::ftString, 40},
    {"Cantidad", TFieldType::ftFloat, 0},
    {"FechaEntrega", TFieldType::ftDateTime, 0},
    {"Estado", TFieldType::ftString, 10},
    {"NumeroOrden", TFieldType::ftInteger, 0},
    {"Version", TFieldType::ftString, 20},
    {"NumeroOferta", TFieldType::ftInteger, 0},
    {"CodigoAgente", TFieldType::ftInteger, 0},
    {"CodigoResponsableCuenta", TFieldType::ftInteger, 0},
    {"CantidadEnviada", TFieldType::ftFloat, 0},
    {"CantidadPendiente", TFieldType::ftFloat, 0},
    {"ImportePendiente", TFieldType::ftFloat, 0},
    {"PrecioLinea", TFieldType::ftFloat, 0},
    {"DtoLinea", TFieldType::ftFloat, 0},
    {"ImporteLinea", TFieldType::ftFloat, 0},
    {"CantidadSum", TFieldType::ftFloat, 0},
    {"CantidadEnviadaSum", TFieldType::ftFloat, 0},
    {"CantidadPendienteSUm", TFieldType::ftFloat, 0},
    {"ImportePendienteSum", TFieldType::ftFloat, 0},
    {"ImporteLineaSum", TFieldType::ftFloat, 0},
};

QString Texto(TClientDataSet &D, const char *Campo)
{
    return D.FieldByName(QLatin1String(Campo))->AsString();
}

// A date of the line; empty for none, the empty date (on or before 1/1/1900) included.
QString FechaCampo(TClientDataSet &D, const char *Campo)
{
    const TField *f = D.FieldByName(QLatin1String(Campo));
    const QDateTime fecha = f->Value().toDateTime();
    // Only the date part is compared, so 1/1/1900 at 23:59 still counts as empty and 2/1/1900 is
    // the first date that prints.
    return f->IsNull() || !fecha.isValid() || fecha.date() <= QDate(1900, 1, 1)
               ? QString()
               : DateToStr(TDateTime::FromQDateTime(fecha));
}

// A master's name by its code, bound; empty when the table or the row is missing.
QString NombreDe(const QString &Tabla, const QString &Columna, const QVariant &Codigo)
{
    // Tabla and Columna are joined into the statement as text because a placeholder can only stand
    // for a value; callers must therefore pass fixed names, as they do here, and the table must
    // have a Codigo column.
    try {
        return bd::Fila(QStringLiteral("SELECT ") + Columna + QStringLiteral(" FROM ") + Tabla +
                            QStringLiteral("   WHERE Codigo = ?"),
                        {Codigo}, bd::SiHayTabla())
            .value(Columna)
            .toString();
    } catch (const std::exception &) {
        // A failed lookup costs only the name: the caller still prints the code followed by " - ",
        // and the listing goes on.
        return {};
    }
}

} // namespace

const TMetaClass &TfPEQRLPED::StaticMetaClass()
{
    // Built on the first call and shared afterwards; FormCreate is registered by name, which is
    // separate from the handler the constructor assigns.
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPEQRLPED"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfPEQRLPED::FormCreate);
    return meta;
}

TfPEQRLPED::TfPEQRLPED(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPEQRLPED"))
{
    // LPedido has to be in place before anything is printed: the handlers dereference it, and the
    // group and sum expressions below refer to it by the text "LPedido.".
    QuickReport = CrearInformeListado(*this, LPedido);
    const double ancho = AnchoListado;
    TQRBuilder B(*QuickReport, this);
    const TCabeceraListado cabecera = CrearCabeceraListado(B);
    PageHeader = cabecera.PageHeader;
    TituloLogotipoEmpresa = cabecera.TituloLogotipoEmpresa;
    QRTitulo = cabecera.QRTitulo;
    TituloNombreEmpresa = cabecera.TituloNombreEmpresa;
    struct TTitulo
    {
        const char *Nombre;
        const char *Texto;
        double X, Ancho;
        Qt::Alignment Alineacion;
    };
    // X and Ancho repeat the positions of the detail columns, so a column has to be moved here, in
    // Detalle and, if it is totalled, in the sums. Importe, for example, starts at 616 and is 75
    // wide, ending at 691, just before F. Pedido at 695. The first three entries must stay first,
    // since they are picked by position afterwards.
    const TTitulo titulos[] = {
        {"LBCampo1", "F.Entrega", 0, 80, Qt::AlignLeft},
        {"LBCampo2", "Artículo", 82, 250, Qt::AlignLeft},
        {"LBCampo3", "Cliente", 334, 62, Qt::AlignLeft},
        {"LBOrden", "N.Orden", 398, 50, Qt::AlignRight},
        {"LBCantidad", "Cantidad", 450, 65, Qt::AlignRight},
        {"LBPrecio", "Precio", 517, 60, Qt::AlignRight},
        {"LBDto", "Dto", 579, 35, Qt::AlignRight},
        {"LBImporte", "Importe", 616, 75, Qt::AlignRight},
        {"LBFecha", "F. Pedido", 695, 68, Qt::AlignLeft},
        {"LBEnviada", "C. Enviada", 765, 65, Qt::AlignRight},
        {"LBPendiente", "C.Pendte", 832, 65, Qt::AlignRight},
        {"LBImportePte", "I.Pendiente", 899, 80, Qt::AlignRight},
        {"LBEstado", "Est", 985, 60, Qt::AlignLeft},
    };
    QList<TQRLabel *> etiquetas;
    for (const TTitulo &t : titulos) {
        // The caption is decoded as UTF-8 because of accented texts such as Artículo; the
        // component names are plain ASCII, for which Latin-1 is enough.
        TQRLabel *l = B.Label(PageHeader, QString::fromLatin1(t.Nombre), {t.X, 80, t.Ancho, 16},
                              QString::fromUtf8(t.Texto), t.Alineacion);
        l->SetFont(FuenteListado(9, true));
        etiquetas << l;
    }
    // These three are kept because their headings change with the classification; the other titles
    // stay as created.
    LBCampo1 = etiquetas[0];
    LBCampo2 = etiquetas[1];
    LBCampo3 = etiquetas[2];

    // Created without an expression, since the field it breaks on depends on the classification;
    // QuickReportBeforePrint sets it or disables the band together with its footer.
    BandaGrupo1 = B.Group(QStringLiteral("BandaGrupo1"), 20, {});
    LBTextoGrupo1 = B.Label(BandaGrupo1, QStringLiteral("LBTextoGrupo1"), {0, 2, 70, 16}, QStringLiteral("CLIENTE:"));
    LBDatosGrupo1 = B.Label(BandaGrupo1, QStringLiteral("LBDatosGrupo1"), {72, 2, 900, 16}, {});
    for (TQRLabel *l : {LBTextoGrupo1, LBDatosGrupo1})
        l->SetFont(FuenteListado(9, true, Qt::blue));
    BandaGrupo2 = B.Group(QStringLiteral("BandaGrupo2"), 18, QStringLiteral("LPedido.NumeroRegistro"));
    LBTextoGrupo2 = B.Label(BandaGrupo2, QStringLiteral("LBTextoGrupo2"), {0, 2, 90, 16}, QStringLiteral("Nº Pedido:"));
    LBDatosGrupo2 = B.Label(BandaGrupo2, QStringLiteral("LBDatosGrupo2"), {92, 2, 950, 16}, {});
    for (TQRLabel *l : {LBTextoGrupo2, LBDatosGrupo2})
        l->SetFont(FuenteListado(9, true));

    Detalle = B.Band(TQRBandType::rbDetail, QStringLiteral("Detalle"), 15);
    // The first three columns are labels because DetalleBeforePrint puts different data in them
    // for each classification; the remaining ones are bound to a fixed field and need no handler.
    QRCampo1 = B.Label(Detalle, QStringLiteral("QRCampo1"), {0, 0, 80, 15}, {});
    QRCampo2 = B.Label(Detalle, QStringLiteral("QRCampo2"), {82, 0, 250, 15}, {});
    QRCampo3 = B.Label(Detalle, QStringLiteral("QRCampo3"), {334, 0, 62, 15}, {});
    const QString mascara = QStringLiteral("#,###.##");
    B.Field(Detalle, QStringLiteral("QRNumeroOrden"), {398, 0, 50, 15}, QStringLiteral("NumeroOrden"), Qt::AlignRight);
    B.Field(Detalle, QStringLiteral("QRCantidad"), {450, 0, 65, 15}, QStringLiteral("Cantidad"), Qt::AlignRight,
            mascara);
    B.Field(Detalle, QStringLiteral("QRPrecioLinea"), {517, 0, 60, 15}, QStringLiteral("PrecioLinea"), Qt::AlignRight,
            mascara);
    B.Field(Detalle, QStringLiteral("QRDtoLinea"), {579, 0, 35, 15}, QStringLiteral("DtoLinea"), Qt::AlignRight,
            mascara);
    B.Field(Detalle, QStringLiteral("QRImporteLinea"), {616, 0, 75, 15}, QStringLiteral("ImporteLinea"), Qt::AlignRight,
            mascara);
    B.Field(Detalle, QStringLiteral("QRFecha"), {695, 0, 68, 15}, QStringLiteral("Fecha"));
    B.Field(Detalle, QStringLiteral("QRCantidadEnviada"), {765, 0, 65, 15}, QStringLiteral("CantidadEnviada"),
            Qt::AlignRight, mascara);
    B.Field(Detalle, QStringLiteral("QRCantidadPendiente"), {832, 0, 65, 15}, QStringLiteral("CantidadPendiente"),
            Qt::AlignRight, mascara);
    B.Field(Detalle, QStringLiteral("QRImportePendiente"), {899, 0, 80, 15}, QStringLiteral("ImportePendiente"),
            Qt::AlignRight, mascara);
    B.Field(Detalle, QStringLiteral("QREstado"), {985, 0, 60, 15}, QStringLiteral("Estado"));

    // The five sums under their columns, in each footer.
    const auto sumas = [&](TQRBand *Banda, const QString &Prefijo) {
        // Each pair holds the left edge and width of the detail column being totalled, which keeps
        // a sum under its figures: CantidadSum at 450 and 65 wide matches QRCantidad.
        const std::pair<const char *, std::pair<double, double>> columnas[] = {
            {"CantidadSum", {450, 65}},          {"ImporteLineaSum", {616, 75}},     {"CantidadEnviadaSum", {765, 65}},
            {"CantidadPendienteSUm", {832, 65}}, {"ImportePendienteSum", {899, 80}},
        };
        for (const auto &[campo, x] : columnas) {
            // The prefix keeps component names distinct between footers: SumaGrupo2 with
            // CantidadSum gives SumaGrupo2CantidadSum, while the expression is LPedido.CantidadSum
            // in all three.
            TQRExpr *e = B.Sum(Banda, Prefijo + QLatin1String(campo), {x.first, 2, x.second, 15},
                               QStringLiteral("LPedido.") + QLatin1String(campo), mascara);
            e->SetFont(FuenteListado(9, true));
        }
    };
    BandaPieGrupo2 = B.GroupFooter(BandaGrupo2, QStringLiteral("BandaPieGrupo2"), 22);
    LBTextoParcialesGrupo2 = B.Label(BandaPieGrupo2, QStringLiteral("LBTextoParcialesGrupo2"), {300, 2, 140, 15},
                                     QStringLiteral("Total Pedido :"), Qt::AlignRight);
    sumas(BandaPieGrupo2, QStringLiteral("SumaGrupo2"));
    B.Shape(BandaPieGrupo2, QStringLiteral("LineaPieGrupo2"), {0, 18, ancho, 2});
    BandaPieGrupo1 = B.GroupFooter(BandaGrupo1, QStringLiteral("BandaPieGrupo1"), 22);
    LBTextoParcialesGrupo1 = B.Label(BandaPieGrupo1, QStringLiteral("LBTextoParcialesGrupo1"), {300, 2, 140, 15},
                                     QStringLiteral("Total Pedido :"), Qt::AlignRight);
    sumas(BandaPieGrupo1, QStringLiteral("SumaGrupo1"));
    B.Shape(BandaPieGrupo1, QStringLiteral("LineaPieGrupo1"), {0, 18, ancho, 2})->SetColor(Qt::blue);
    for (TQRLabel *l : {LBTextoParcialesGrupo2, LBTextoParcialesGrupo1})
        l->SetFont(FuenteListado(9, true));
    BandaPieListado = B.Band(TQRBandType::rbSummary, QStringLiteral("BandaPieListado"), 22);
    B.Label(BandaPieListado, QStringLiteral("LBTextoTotalListado"), {300, 2, 140, 15},
            QStringLiteral("Total Listado :"), Qt::AlignRight)
        ->SetFont(FuenteListado(9, true));
    sumas(BandaPieListado, QStringLiteral("SumaListado"));

    TituloNombreLicencia = CrearPieListado(B, PageFooter);

    // The flag is passed on by reference so that QuickReportBeforePrint can cancel the run; the
    // band handlers receive theirs too but leave it untouched. The lambdas hold this form, so the
    // report must not print after the form is gone.
    QuickReport->SetBeforePrint([this](TQuickRep *S, bool &P) { QuickReportBeforePrint(S, P); });
    QuickReport->SetOnPreview([this](TQuickRep *S) { QuickReportPreview(S); });
    BandaGrupo1->SetBeforePrint([this](TQRCustomBand *S, bool &P) { BandaGrupo1BeforePrint(S, P); });
    BandaGrupo2->SetBeforePrint([this](TQRCustomBand *S, bool &P) { BandaGrupo2BeforePrint(S, P); });
    Detalle->SetBeforePrint([this](TQRCustomBand *S, bool &P) { DetalleBeforePrint(S, P); });
    SetOnCreate([this](TComponent *S) { FormCreate(S); });
}

TfPEQRLPED::~TfPEQRLPED() = default;

void TfPEQRLPED::FormCreate(TComponent *)
{
    ListadoCancelado = false;
    PrepararFechaImpreso(*QuickReport);
}

void TfPEQRLPED::QuickReportBeforePrint(TQuickRep *, bool &PrintReport)
{
    // Reset for each run because the group handlers clear them; otherwise a second run with
    // separate pages would begin with a page break.
    PrimerGrupo1 = PrimerGrupo2 = true;
    // The analysis groups map a name to a column through the aliases P and A, so the statement
    // built by SentenciaListadoPedidos has to keep both. The callback receives the join and
    // condition texts, builds that statement from them and returns the lines obtained with it.
    if (!CargarListado(*QuickReport, *TituloNombreEmpresa,
                       {TituloListadoPedidos(), QStringLiteral("Listado de Pedidos"), QStringLiteral("Procesando..."),
                        ListadoPedidosGruposAnalisis,
                        QStringLiteral("ARTICULO=P.CodigoArticulo\r\nCLIENTE=P.CodigoCliente\r\nAGENTE=A.CodigoAgente"),
                        [](const QString &Join, const QString &Donde) {
                            return LineasListadoPedidos(SentenciaListadoPedidos(Join, Donde));
                        }},
                       *LPedido, ColumnasLineas)) {
        // Without loaded rows the run is cancelled before any band is adjusted.
        PrintReport = false;
        return;
    }

    const QString &clase = ListadoPedidosClasificacion;
    // Only these three classifications have an outer group. PorCliente, for instance, breaks on
    // CodigoCliente outside and NumeroRegistro inside, while PorArticulo uses just the inner
    // group, on CodigoArticulo. Groups break when the value changes between consecutive rows, so
    // the rows must arrive ordered by these fields or one customer would be split into several
    // groups with partial totals.
    const bool porGrupo1 = clase == u"PorCliente" || clase == u"PorAgente" || clase == u"PorResponsableCuenta";
    BandaGrupo1->SetEnabled(porGrupo1);
    BandaPieGrupo1->SetEnabled(porGrupo1);
    if (clase == u"PorCliente") {
        BandaGrupo1->SetExpression(QStringLiteral("LPedido.CodigoCliente"));
        LBTextoGrupo1->SetCaption(QStringLiteral("CLIENTE:"));
        LBTextoParcialesGrupo1->SetCaption(QStringLiteral("Total Cliente :"));
    } else if (clase == u"PorAgente") {
        BandaGrupo1->SetExpression(QStringLiteral("LPedido.CodigoAgente"));
        LBTextoGrupo1->SetCaption(QStringLiteral("AGENTE:"));
        LBTextoParcialesGrupo1->SetCaption(QStringLiteral("Total Agente :"));
    } else if (clase == u"PorResponsableCuenta") {
        BandaGrupo1->SetExpression(QStringLiteral("LPedido.CodigoResponsableCuenta"));
        LBTextoGrupo1->SetCaption(QStringLiteral("RESP.:"));
        LBTextoParcialesGrupo1->SetCaption(QStringLiteral("Total Responsable :"));
    }
    // These headings have to agree with what DetalleBeforePrint writes. With PorFechaEntrega the
    // columns read order/line, article and customer; with PorArticulo the middle one holds order
    // data instead, because the article is already in the group heading.
    const bool porLinea = clase == u"PorArticulo" || clase == u"PorFechaEntrega";
    LBCampo1->SetCaption(porLinea ? QStringLiteral("N.Registro/Lín") : QStringLiteral("F.Entrega"));
    LBCampo2->SetCaption(clase == u"PorArticulo" ? QStringLiteral("Datos Pedido") : QStringLiteral("Artículo"));
    LBCampo3->SetCaption(porLinea ? QStringLiteral("Cliente") : QStringLiteral("N.Oferta"));
    // Each branch sets expression, heading and footer caption together, so nothing from an earlier
    // run or from the constructor remains. The last branch serves the three classifications with
    // an outer group and also any unrecognised value, which is then listed by order.
    if (clase == u"PorArticulo") {
        BandaGrupo2->SetExpression(QStringLiteral("LPedido.CodigoArticulo"));
        LBTextoGrupo2->SetCaption(QStringLiteral("Artículo:"));
        LBTextoParcialesGrupo2->SetCaption(QStringLiteral("Total Artículo :"));
    } else if (clase == u"PorFechaEntrega") {
        BandaGrupo2->SetExpression(QStringLiteral("LPedido.FechaEntrega"));
        LBTextoGrupo2->SetCaption(QStringLiteral("Fecha Entrega:"));
        LBTextoParcialesGrupo2->SetCaption(QStringLiteral("Total Fecha :"));
    } else {
        BandaGrupo2->SetExpression(QStringLiteral("LPedido.NumeroRegistro"));
        LBTextoGrupo2->SetCaption(QStringLiteral("Núm.Registro:"));
        LBTextoParcialesGrupo2->SetCaption(QStringLiteral("Total Registro :"));
    }

    // The restrictions are read from the range form, so without one they are skipped even when the
    // parameter is SI. The memo kept from a previous run is handed back in and the result stored
    // again.
    if (ParametroGeneralListados(QStringLiteral("ListarRestricciones")) == u"SI" && FormularioRangos)
        MemoRestriccionesListado = ActivarRestriccionesListado(*QuickReport, *PageHeader, MemoRestriccionesListado,
                                                               QRTitulo->Top(), QuickReport->PrintableWidth(),
                                                               TextoRestriccionesListado(*FormularioRangos), this);
}

// Fills the outer heading from the current row, such as "125 - " followed by the name for customer
// 125.
void TfPEQRLPED::BandaGrupo1BeforePrint(TQRCustomBand *, bool &)
{
    // A new page per group, the first group on the first page.
    if (ListadoPedidosSepararPaginas && !PrimerGrupo1)
        QuickReport->NewPage();
    PrimerGrupo1 = false;
    const QString &clase = ListadoPedidosClasificacion;
    QString codigo, nombre;
    if (clase == u"PorCliente") {
        codigo = Texto(*LPedido, "CodigoCliente");
        nombre = NombreDe(QStringLiteral("CLIENTE"), QStringLiteral("Nombre"), codigo);
    } else if (clase == u"PorAgente") {
        codigo = Texto(*LPedido, "CodigoAgente");
        nombre = NombreDe(QStringLiteral("AGENTE"), QStringLiteral("Nombre"), codigo);
    } else {
        // No further test is needed: the band is enabled for three classifications only, and the
        // other two have been handled above.
        codigo = Texto(*LPedido, "CodigoResponsableCuenta");
        nombre = NombreDe(QStringLiteral("RESPCTA"), QStringLiteral("Nombre"), codigo);
    }
    LBDatosGrupo1->SetCaption(codigo + QStringLiteral(" - ") + nombre);
}

void TfPEQRLPED::BandaGrupo2BeforePrint(TQRCustomBand *, bool &)
{
    const QString &clase = ListadoPedidosClasificacion;
    const bool porGrupo1 = clase == u"PorCliente" || clase == u"PorAgente" || clase == u"PorResponsableCuenta";
    // The inner group starts a new page only when there is no outer one. With PorCliente the page
    // break belongs to the customer, and breaking here as well would put each order on its own
    // page.
    if (ListadoPedidosSepararPaginas && !porGrupo1 && !PrimerGrupo2)
        QuickReport->NewPage();
    PrimerGrupo2 = false;
    const QString numero = Texto(*LPedido, "NumeroRegistro");
    if (clase == u"PorArticulo") {
        const QString articulo = Texto(*LPedido, "CodigoArticulo");
        // The stock is asked for while the heading is being printed, once per article group, and
        // shown with one decimal, so none appears as a zero with its decimal rather than as a
        // blank.
        LBDatosGrupo2->SetCaption(articulo + QStringLiteral(" - ") +
                                  NombreDe(QStringLiteral("ARTICULO"), QStringLiteral("Descripcion"), articulo) +
                                  QStringLiteral(", Stock: ") +
                                  FormatFloat(QStringLiteral("0.0"), StockArticuloActual(articulo)));
        return;
    }
    if (clase == u"PorFechaEntrega") {
        LBDatosGrupo2->SetCaption(FechaCampo(*LPedido, "FechaEntrega"));
        return;
    }
    // These order fields are not among the columns of LPedido, so they are fetched once per group
    // by order number. A value that is not found becomes an empty text and its caption is still
    // printed.
    const QVariantMap pedido = bd::Fila(
        QStringLiteral("SELECT SuPedido, CodigoTransporte, Reexpedidor FROM PEDIDO   WHERE NumeroRegistro = ?"),
        {numero.toInt()});
    QString datos = numero + QStringLiteral(",   su Pedido: ") + pedido.value(QStringLiteral("SuPedido")).toString() +
                    QStringLiteral(",   de Fecha: ") + FechaCampo(*LPedido, "Fecha");
    // With PorCliente the outer heading already names the customer, so the line stops at the order
    // date; the transport and Reexpedidor texts are left out along with the customer.
    if (clase != u"PorCliente") {
        const QString cliente = Texto(*LPedido, "CodigoCliente");
        const QString transporte = pedido.value(QStringLiteral("CodigoTransporte")).toString();
        datos += QStringLiteral(",   del Cliente: ") + cliente + QStringLiteral(" - ") +
                 NombreDe(QStringLiteral("CLIENTE"), QStringLiteral("Nombre"), cliente) +
                 QStringLiteral(",   Transporte: ") + transporte + QStringLiteral(" - ") +
                 NombreDe(QStringLiteral("TRANSPRT"), QStringLiteral("Nombre"), transporte) +
                 QStringLiteral(",   Reexpedidor: ") + pedido.value(QStringLiteral("Reexpedidor")).toString();
    }
    LBDatosGrupo2->SetCaption(datos);
}

void TfPEQRLPED::DetalleBeforePrint(TQRCustomBand *, bool &)
{
    const QString &clase = ListadoPedidosClasificacion;
    const QString articulo = Texto(*LPedido, "CodigoArticulo") + QStringLiteral(" - ") + Texto(*LPedido, "Descripcion");
    const QString registroLinea = Texto(*LPedido, "NumeroRegistro") + u'/' + Texto(*LPedido, "Linea");
    if (clase == u"PorArticulo" || clase == u"PorFechaEntrega") {
        QRCampo1->SetCaption(registroLinea);
        // The second column shows what the group heading lacks: the delivery date when grouping by
        // article, the article when grouping by delivery date.
        QString segundo =
            clase == u"PorArticulo" ? QStringLiteral("F.Entrega: ") + FechaCampo(*LPedido, "FechaEntrega") : articulo;
        // This lookup runs for each detail line printed under these two classifications, since
        // consecutive lines may belong to different orders.
        const QString suPedido = bd::Fila(QStringLiteral("SELECT SuPedido FROM PEDIDO   WHERE NumeroRegistro = ?"),
                                          {Texto(*LPedido, "NumeroRegistro").toInt()})
                                     .value(QStringLiteral("SuPedido"))
                                     .toString();
        const QString suLinea = Texto(*LPedido, "SuLineaPedido");
        if (!suPedido.isEmpty() || !suLinea.isEmpty())
            segundo += QStringLiteral(", S.Ped/Lín: ") + suPedido + u'/' + suLinea;
        QRCampo2->SetCaption(segundo);
        QRCampo3->SetCaption(Texto(*LPedido, "CodigoCliente"));
        return;
    }
    // Here the inner heading already gives the order number, so the columns are free for delivery
    // date, article and quotation number, matching the headings set before printing.
    QRCampo1->SetCaption(FechaCampo(*LPedido, "FechaEntrega"));
    QRCampo2->SetCaption(articulo);
    QRCampo3->SetCaption(Texto(*LPedido, "NumeroOferta"));
}

void TfPEQRLPED::QuickReportPreview(TQuickRep *Sender)
{
    // The preview goes through the shared TfGENEPREV form, so this form has no preview window of
    // its own to manage.
    TfGENEPREV::Previsualizar(Sender);
}

} // namespace qvn
