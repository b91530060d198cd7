/*
 * Builds the filter form for the orders-by-article listing and starts the listing from it. The
 * constructor lays out the ranges, the state boxes and the analysis-group button, and FormCreate
 * then sets the starting values. The Listar button checks the input, copies it into the shared
 * ListadoPorArticulo parameters and runs TfPEQRSPAR with them, so the copies must be complete
 * before the run starts. The analysis groups live in GruposAnalisisSeleccionados, filled by their
 * own dialog, and not in a control.
 */
#include "Pedispar.h"

#include "BandasListados.h"
#include "ListadoPorArticulo.h"
#include "Peqrspar.h"

#include <genew/data/FuncionesValores.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/RangosForm.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

#include <memory>

namespace qvn {

const TMetaClass &TfPEDISPAR::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPEDISPAR"), &TFormListado::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfPEDISPAR::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfPEDISPAR::pbListarClick)
                                       .Property(QStringLiteral("Listando"), &TfPEDISPAR::Listando);
    return meta;
}

TfPEDISPAR::TfPEDISPAR(TComponent *AOwner) : TFormListado(AOwner, QStringLiteral("fPEDISPAR"))
{
    SetCaption(QStringLiteral("Listado de Pedidos de Cliente por Artículo"));
    SetClientSize(540, 260);
    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 360,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    pbListar->SetHint(QStringLiteral("Listar por impresora o visualizar en pantalla"));
    pbSalir->SetHint(QStringLiteral("Salir sin listar"));
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelDatos"), TAlign::alClient);
    // Each row gives a name, a label, the two edits to fill in, a length and the default bounds.
    // The returned y is where the group button goes, and the controls below continue from it.
    int y = CrearRangosForm(
        *this, panel,
        {
            {"Articulo", "Desde Artículo", &DesdeArticulo, &HastaArticulo, 30, "", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"},
            {"Cliente", "Desde Cliente", &DesdeCliente, &HastaCliente, 9, "0", "999999999"},
            {"FechaEntrega", "Desde Fecha Entrega", &DesdeFechaEntrega, &HastaFechaEntrega, 10, "", ""},
        },
        {}, 8);
    pbRangoGruposAnalisis =
        Add<TButton>(panel, QStringLiteral("pbRangoGruposAnalisis"), TBounds{150, y, 200, 23}, [this](TButton &b) {
            b.SetCaption(QStringLiteral("Desde-Hasta Grupo de Análisis"));
            b.setFlat(true);
            b.SetOnClick([this](TComponent *S) { pbRangoGruposAnalisisClick(S); });
        });
    y += 32;
    Add<TLabel>(panel, QStringLiteral("LabelSituacion"), TBounds{8, y, 150, 17},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Situación:")); });
    // Fila counts rows of 18 pixels under the label: row 2 lands at y + 54.
    const auto casilla = [&](const char *Nombre, const char *Texto, int X, int Fila, bool Marcada) {
        return Add<TCheckBox>(panel, QString::fromLatin1(Nombre), TBounds{X, y + 18 + 18 * Fila, 160, 17},
                              [&](TCheckBox &c) {
                                  c.SetCaption(QString::fromUtf8(Texto));
                                  c.SetChecked(Marcada);
                              });
    };
    ListarPrevistos = casilla("ListarPrevistos", "Previstos", 8, 0, false);
    ListarTerminados = casilla("ListarTerminados", "Terminados", 8, 1, false);
    ListarAnulados = casilla("ListarAnulados", "Anulados", 8, 2, false);
    VisualizacionPrevia = casilla("VisualizacionPrevia", "Visualización Previa", 352, 0, true);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

// The dates are set after ConfigurarForm so that they have the last word: no lower bound, and an
// upper one at the end of the current year.
void TfPEDISPAR::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    DesdeFechaEntrega->SetText({});
    HastaFechaEntrega->SetText(QStringLiteral("31/12/") + QString::number(Clock::Today().year()));
    GruposAnalisisSeleccionados.clear();
}

// Checks run in order and stop at the first failure. pbListarClick relies on them, because toInt
// would quietly turn a bad customer code into 0.
bool TfPEDISPAR::ValidacionDatosOK()
{
    return EsEnteroValido(DesdeCliente->Text(), QStringLiteral("Desde Cliente")) &&
           EsEnteroValido(HastaCliente->Text(), QStringLiteral("Hasta Cliente")) &&
           FechasEntregaValidas(*DesdeFechaEntrega, *HastaFechaEntrega);
}

void TfPEDISPAR::pbListarClick(TComponent *)
{
    if (Listando() || !ValidacionDatosOK())
        return;
    // Must stay a named variable: it lives until the method returns and so spans the whole run,
    // while a temporary would end on this line.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    ListadoPorArticuloArticuloDesde = DesdeArticulo->Text();
    ListadoPorArticuloArticuloHasta = HastaArticulo->Text();
    // Nine digits at most, as in the default 999999999, fit an int.
    ListadoPorArticuloClienteDesde = DesdeCliente->Text().trimmed().toInt();
    ListadoPorArticuloClienteHasta = HastaCliente->Text().trimmed().toInt();
    ListadoPorArticuloEntregaDesde = FechaRango(*DesdeFechaEntrega);
    ListadoPorArticuloEntregaHasta = FechaRango(*HastaFechaEntrega);
    ListadoPorArticuloPrevistos = ListarPrevistos->Checked();
    ListadoPorArticuloTerminados = ListarTerminados->Checked();
    ListadoPorArticuloAnulados = ListarAnulados->Checked();
    ListadoPorArticuloGruposAnalisis = GruposAnalisisSeleccionados;

    EjecutarListado<TfPEQRSPAR>(this, VisualizacionPrevia->Checked());
}

// The dialog receives the current selection and its answer replaces it; without a data module the
// selection stays as it was.
void TfPEDISPAR::pbRangoGruposAnalisisClick(TComponent *)
{
    if (ModuloDatos)
        GruposAnalisisSeleccionados =
            ModuloDatos->SeleccionGruposAnalisis(QStringLiteral("Articulo"), GruposAnalisisSeleccionados);
}

} // namespace qvn
