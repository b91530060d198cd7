/*
 * Builds the report's bands and components in the constructor and leaves the data for later: the
 * query runs only when QuickReport is about to print. At that point QuickReportBeforePrint fixes
 * the grouping, fills LPedido and may cancel the run. The group and detail handlers then copy the
 * current record of LPedido into the labels that no field component fills. The dataset is thus the
 * one link between loading and printing, and its column names must agree with the names used in
 * the layout and the handlers.
 */
#include "Peqrspar.h"

#include "BandasListados.h"
#include "ListadoPorArticulo.h"

#include <genew/data/Mensajes.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/listados/Geneprev.h>
#include <genew/listados/RestriccionesListado.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// The names here are looked up as text by the fields, sums and handlers below, so a rename has to
// be made in both places. The number is the length of a string column and is 0 for the other
// types.
const std::vector<TColumnaListado> ColumnasPorArticulo = {
    {"NumeroRegistro", TFieldType::ftInteger, 0},   {"Linea", TFieldType::ftInteger, 0},
    {"Fecha", TFieldType::ftDateTime, 0},           {"CodigoCliente", TFieldType::ftInteger, 0},
    {"CodigoArticulo", TFieldType::ftString, 30},   {"Version", TFieldType::ftString, 20},
    {"Cantidad", TFieldType::ftFloat, 0},           {"FechaEntrega", TFieldType::ftDateTime, 0},
    {"Estado", TFieldType::ftString, 10},           {"CantidadEnviada", TFieldType::ftFloat, 0},
    {"CantidadPendiente", TFieldType::ftFloat, 0},  {"CantidadAtraso", TFieldType::ftFloat, 0},
    {"Cliente", TFieldType::ftString, 60},          {"SuPedidoLinea", TFieldType::ftString, 60},
    {"UltimoAlbaran", TFieldType::ftString, 80},    {"CodigoAlternativo", TFieldType::ftString, 30},
    {"Grupo", TFieldType::ftString, 120},           {"CantidadSum", TFieldType::ftFloat, 0},
    {"CantidadEnviadaSum", TFieldType::ftFloat, 0}, {"CantidadPendienteSum", TFieldType::ftFloat, 0},
};

} // namespace

const TMetaClass &TfPEQRSPAR::StaticMetaClass()
{
    // The local static is built on the first call and shared by later ones. FormCreate is the one
    // handler registered by name; the report events are connected directly in the constructor.
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPEQRSPAR"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfPEQRSPAR::FormCreate);
    return meta;
}

TfPEQRSPAR::TfPEQRSPAR(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPEQRSPAR"))
{
    // The report comes first because the builder works on it, and every later band and label is
    // made through that builder.
    QuickReport = CrearInformeListado(*this, LPedido);
    TQRBuilder B(*QuickReport, this);
    const TCabeceraListado cabecera = CrearCabeceraListado(B);
    PageHeader = cabecera.PageHeader;
    TituloLogotipoEmpresa = cabecera.TituloLogotipoEmpresa;
    QRTitulo = cabecera.QRTitulo;
    TituloNombreEmpresa = cabecera.TituloNombreEmpresa;
    // The columns, left to right: title, its place, and what the detail prints there.
    struct TColumna
    {
        const char *Titulo;
        double X, Ancho;
        // The field printed, or the label the detail writes (QRCampoN).
        const char *Campo;
        // True for quantities: the title and the value are both aligned right, and the value gets
        // the number mask.
        bool Cifra;
    };
    // One table drives both the title and the detail component, so moving a column here moves
    // both. The sums further down repeat the X of the four quantity columns they total and must be
    // moved by hand.
    const TColumna columnas[] = {
        {"F.Entrega", 0, 68, "FechaEntrega", false},      {"Cliente", 70, 200, "QRCampo1", false},
        {"C.Alterntvo", 272, 90, "QRCampo5", false},      {"N.Reg./Lin", 364, 70, "QRCampo2", false},
        {"S.Pedido/Lin", 436, 100, "QRCampo3", false},    {"F.Pedido", 538, 68, "Fecha", false},
        {"Cantidad", 608, 62, "Cantidad", true},          {"C. Enviada", 672, 62, "CantidadEnviada", true},
        {"C. Pend.", 736, 62, "CantidadPendiente", true}, {"Ultimo Albarán", 800, 110, "QRCampo4", false},
        {"C. Atraso", 912, 60, "CantidadAtraso", true},   {"Est", 976, 71, "Estado", false},
    };
    const QString mascara = QStringLiteral("#,###.##");
    Detalle = B.Band(TQRBandType::rbDetail, QStringLiteral("Detalle"), 15);
    int i = 0;
    for (const TColumna &c : columnas) {
        const Qt::Alignment alineacion = c.Cifra ? Qt::AlignRight : Qt::AlignLeft;
        // Titles are numbered from 1 in table order, so F.Entrega is LBTitulo1 and Est is
        // LBTitulo12.
        B.Label(PageHeader, QStringLiteral("LBTitulo") + QString::number(++i), {c.X, 80, c.Ancho, 16},
                QString::fromUtf8(c.Titulo), alineacion)
            ->SetFont(FuenteListado(9, true));
        const QString campo = QLatin1String(c.Campo);
        // A Campo starting with QRCampo becomes an empty label under that very name, filled for
        // each record by DetalleBeforePrint. Another name is taken as a dataset column: Fecha
        // gives a field component called QRFecha that reads Fecha.
        if (campo.startsWith(u"QRCampo"))
            B.Label(Detalle, campo, {c.X, 0, c.Ancho, 15}, {});
        else
            B.Field(Detalle, QStringLiteral("QR") + campo, {c.X, 0, c.Ancho, 15}, campo, alineacion,
                    c.Cifra ? mascara : QString());
    }
    // Finds a label by component name, giving null when there is none or it is of another type. It
    // can only be used after the loop above has created the labels.
    const auto etiqueta = [this](const char *Nombre) {
        return dynamic_cast<TQRLabel *>(FindComponent(QLatin1String(Nombre)));
    };
    QRCampo1 = etiqueta("QRCampo1");
    QRCampo2 = etiqueta("QRCampo2");
    QRCampo3 = etiqueta("QRCampo3");
    QRCampo4 = etiqueta("QRCampo4");
    QRCampo5 = etiqueta("QRCampo5");

    // Provisional expression: QuickReportBeforePrint sets it again on each run, once it is known
    // whether versions count.
    BandaGrupo1 = B.Group(QStringLiteral("BandaGrupo1"), 20, QStringLiteral("LPedido.CodigoArticulo"));
    B.Label(BandaGrupo1, QStringLiteral("LBTextoGrupo1"), {0, 2, 70, 16}, QStringLiteral("Artículo:"))
        ->SetFont(FuenteListado(9, true, Qt::blue));
    LBDatosGrupo1 = B.Label(BandaGrupo1, QStringLiteral("LBDatosGrupo1"), {72, 2, 900, 16}, {});
    LBDatosGrupo1->SetFont(FuenteListado(9, true, Qt::blue));

    // The four sums under their columns.
    const auto sumas = [&](TQRBand *Banda, const QString &Prefijo, const QString &Texto) {
        // Prefijo keeps the component names of the two total bands apart, for example
        // SumaGrupo1CantidadSum and SumaListadoCantidadSum.
        B.Label(Banda, Prefijo + QStringLiteral("Texto"), {400, 2, 200, 15}, Texto, Qt::AlignRight)
            ->SetFont(FuenteListado(9, true));
        // Three of the totals add the separate Sum columns of the dataset, not the quantities
        // printed in the detail; CantidadAtraso is added from the printed column itself.
        const std::pair<const char *, double> columnasSuma[] = {
            {"CantidadSum", 608}, {"CantidadEnviadaSum", 672}, {"CantidadPendienteSum", 736}, {"CantidadAtraso", 912}};
        for (const auto &[campo, x] : columnasSuma)
            B.Sum(Banda, Prefijo + QLatin1String(campo), {x, 2, x == 912 ? 60.0 : 62.0, 15},
                  QStringLiteral("LPedido.") + QLatin1String(campo), mascara)
                ->SetFont(FuenteListado(9, true));
    };
    // The footer is tied to BandaGrupo1, so its totals close when the expression of that group
    // changes.
    BandaPieGrupo1 = B.GroupFooter(BandaGrupo1, QStringLiteral("BandaPieGrupo1"), 22);
    sumas(BandaPieGrupo1, QStringLiteral("SumaGrupo1"), QStringLiteral("Total Artículo :"));
    B.Shape(BandaPieGrupo1, QStringLiteral("LineaPieGrupo1"), {0, 18, AnchoListado, 2})->SetColor(Qt::blue);
    BandaPieListado = B.Band(TQRBandType::rbSummary, QStringLiteral("BandaPieListado"), 22);
    sumas(BandaPieListado, QStringLiteral("SumaListado"), QStringLiteral("Total Listado :"));

    TituloNombreLicencia = CrearPieListado(B, PageFooter);

    // The lambdas capture the form, which therefore has to outlive the report's use of them.
    QuickReport->SetBeforePrint([this](TQuickRep *S, bool &P) { QuickReportBeforePrint(S, P); });
    QuickReport->SetOnPreview([this](TQuickRep *S) { QuickReportPreview(S); });
    BandaGrupo1->SetBeforePrint([this](TQRCustomBand *S, bool &P) { BandaGrupo1BeforePrint(S, P); });
    Detalle->SetBeforePrint([this](TQRCustomBand *S, bool &P) { DetalleBeforePrint(S, P); });
    SetOnCreate([this](TComponent *S) { FormCreate(S); });
}

TfPEQRSPAR::~TfPEQRSPAR() = default;

void TfPEQRSPAR::FormCreate(TComponent *)
{
    // ListadoCancelado is not a member of this form, so a value left by an earlier listing would
    // otherwise carry over into this run.
    ListadoCancelado = false;
    PrepararFechaImpreso(*QuickReport);
}

void TfPEQRSPAR::QuickReportBeforePrint(TQuickRep *, bool &PrintReport)
{
    // Without the warehouse module versions are taken as not kept. The same flag goes to
    // LineasListadoPorArticulo below, so that the lines and the group breaks follow one criterion.
    const bool version = MDAlmacen && MDAlmacen->ControlVersion();
    BandaGrupo1->SetExpression(version ? QStringLiteral("LPedido.CodigoArticulo+LPedido.Version")
                                       : QStringLiteral("LPedido.CodigoArticulo"));
    // The last member of the settings turns the join and the condition it receives into the SQL
    // statement, and that into the lines stored in LPedido. The flag is captured by value.
    if (!CargarListado(*QuickReport, *TituloNombreEmpresa,
                       {TituloListadoPorArticulo(), QStringLiteral("Seleccionando Pedidos"),
                        QStringLiteral("Seleccionando..."), ListadoPorArticuloGruposAnalisis,
                        QStringLiteral("ARTICULO=CodigoArticulo"),
                        [version](const QString &Join, const QString &Donde) {
                            return LineasListadoPorArticulo(SentenciaListadoPorArticulo(Join, Donde), version);
                        }},
                       *LPedido, ColumnasPorArticulo)) {
        // A failed load stops the report here, before the restrictions memo is touched.
        PrintReport = false;
        return;
    }
    // Needs both the general parameter set to SI and a launching form. The memo of an earlier run
    // is passed in and the pointer replaced by the result, so printing again from the same form
    // starts from the memo already there.
    if (ParametroGeneralListados(QStringLiteral("ListarRestricciones")) == u"SI" && FormularioRangos)
        MemoRestriccionesListado = ActivarRestriccionesListado(*QuickReport, *PageHeader, MemoRestriccionesListado,
                                                               QRTitulo->Top(), QuickReport->PrintableWidth(),
                                                               TextoRestriccionesListado(*FormularioRangos), this);
}

void TfPEQRSPAR::BandaGrupo1BeforePrint(TQRCustomBand *, bool &)
{
    // Grupo is read from the record that opens the group, so its text should be the same in all
    // the lines of a group.
    LBDatosGrupo1->SetCaption(Texto(*LPedido, "Grupo"));
}

void TfPEQRSPAR::DetalleBeforePrint(TQRCustomBand *, bool &)
{
    QRCampo1->SetCaption(Texto(*LPedido, "Cliente"));
    QRCampo2->SetCaption(Texto(*LPedido, "NumeroRegistro") + u'/' + Texto(*LPedido, "Linea"));
    QRCampo3->SetCaption(Texto(*LPedido, "SuPedidoLinea"));
    QRCampo4->SetCaption(Texto(*LPedido, "UltimoAlbaran"));
    QRCampo5->SetCaption(Texto(*LPedido, "CodigoAlternativo"));
}

void TfPEQRSPAR::QuickReportPreview(TQuickRep *Sender)
{
    TfGENEPREV::Previsualizar(Sender);
}

} // namespace qvn
