/*
 * Builds the ranges panel shared by the order-line forms and turns what is typed there into the
 * ranges of a query. CrearPanelRango creates the boxes and hooks up their handlers, so it has to
 * run before any other method reads a box. RangosTecleados then collects the raw texts,
 * ValidacionDatosOK checks them together with the situation boxes, and Rangos adds the SQL of the
 * chosen analysis groups. What a change of sort or situation does is left to the derived form.
 */
#include "FormLineasPedido.h"

#include <genew/forms/RangosForm.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

const TMetaClass &TFormLineasPedido::StaticMetaClass()
{
    // Built once, on the first call. OrdenacionClick and SituacionClick are pure virtual here, so
    // calling them through these pointers reaches the derived form's override.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TFormLineasPedido"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("OrdenacionClick"), &TFormLineasPedido::OrdenacionClick)
            .Method(QStringLiteral("SituacionClick"), &TFormLineasPedido::SituacionClick)
            .Method(QStringLiteral("pbRangoGruposAnalisisClick"), &TFormLineasPedido::pbRangoGruposAnalisisClick);
    return meta;
}

TFormLineasPedido::TFormLineasPedido(TComponent *AOwner, const QString &Nombre) : TForm(AOwner, Nombre)
{
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);
}

void TFormLineasPedido::CrearPanelRango(bool ConRegistro)
{
    // Each row carries the addresses of the two members that receive its boxes, and the texts for
    // the two ends of the range.
    std::vector<TRangoForm> rangos = {
        {"Cliente", "Desde Cliente", &EditDesdeCliente, &EditHastaCliente, 9, "0", "999999999", 80},
        {"FEntrega", "Desde F.Entrega", &EditDesdeFEntrega, &EditHastaFEntrega, 10, "", "31/12/9940", 80},
        {"Articulo", "Desde Artículo", &EditDesdeArticulo, &EditHastaArticulo, 30, "", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz",
         150},
        {"Fecha", "Desde F.Pedido", &EditDesdeFecha, &EditHastaFecha, 10, "01/01/1990", "31/12/9940", 80},
    };
    // This row has to be added before the panel's height is worked out. Without it both Registro
    // pointers stay null, which RangosTecleados relies on.
    if (ConRegistro)
        rangos.push_back(
            {"Registro", "Desde Nº Registro", &EditDesdeRegistro, &EditHastaRegistro, 9, "0", "999999999", 80});
    // The height follows the number of rows at the same step of 22 used to place them: four rows
    // give 8 + 88 = 96, five give 118.
    PanelRango = Add<TPanel>(this, QStringLiteral("PanelRango"), TAlign::alTop,
                             [&](TPanel &p) { p.SetHeight(8 + 22 * int(rangos.size())); });
    const auto etiqueta = [&](const QString &Nombre, const QString &Texto, TBounds Limites) {
        Add<TLabel>(PanelRango, Nombre, Limites, [&](TLabel &l) { l.SetCaption(Texto); });
    };
    // Fills the Edit pointers, so the handlers below can be attached only after this call.
    CrearRangosForm(*this, PanelRango, rangos, {.Prefijo = QStringLiteral("Edit"), .XDesde = 120, .Paso = 22}, 6);
    EditDesdeCliente->SetOnExit([this](TComponent *Sender) { EditDesdeClienteExit(Sender); });
    EditDesdeArticulo->SetOnExit([this](TComponent *Sender) { EditDesdeArticuloExit(Sender); });
    EditDesdeArticulo->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });
    pbRangoGruposAnalisis =
        Add<TButton>(PanelRango, QStringLiteral("pbRangoGruposAnalisis"), {480, 6, 200, 23}, [this](TButton &b) {
            b.SetCaption(QStringLiteral("Desde-Hasta Grupo de Análisis"));
            b.SetOnClick([this](TComponent *S) { pbRangoGruposAnalisisClick(S); });
        });
    const auto radio = [&](const QString &Nombre, const QString &Texto, TBounds Limites) {
        return Add<TRadioButton>(PanelRango, Nombre, Limites, [&](TRadioButton &r) {
            r.SetCaption(Texto);
            r.SetOnClick([this](TComponent *S) { OrdenacionClick(S); });
        });
    };
    PorCliente = radio(QStringLiteral("PorCliente"), QStringLiteral("Por Cliente"), {480, 34, 130, 17});
    PorFechaEntrega = radio(QStringLiteral("PorFechaEntrega"), QStringLiteral("Por Fecha Entrega"), {480, 52, 130, 17});
    PorArticulo = radio(QStringLiteral("PorArticulo"), QStringLiteral("Por Artículo"), {480, 70, 130, 17});
    PorOF = radio(QStringLiteral("PorOF"), QStringLiteral("Por O.F."), {610, 34, 100, 17});
    PorCliente->SetChecked(true);
    etiqueta(QStringLiteral("LabelSituacion"), QStringLiteral("Situación"), {720, 4, 100, 17});
    // The name of each box is also its caption. The mark is set before the click handler is
    // attached, so the starting state does not call SituacionClick.
    const auto situacion = [&](const QString &Nombre, TBounds Limites, bool Marcada) {
        return Add<TCheckBox>(PanelRango, Nombre, Limites, [&](TCheckBox &c) {
            c.SetCaption(Nombre);
            c.SetChecked(Marcada);
            c.SetOnClick([this](TComponent *S) { SituacionClick(S); });
        });
    };
    Previstos = situacion(QStringLiteral("Previstos"), {720, 22, 90, 17}, false);
    Pendientes = situacion(QStringLiteral("Pendientes"), {720, 40, 90, 17}, true);
    Terminados = situacion(QStringLiteral("Terminados"), {810, 22, 90, 17}, false);
    Anulados = situacion(QStringLiteral("Anulados"), {810, 40, 90, 17}, false);
    ValoracionEnMonedaBase = Add<TCheckBox>(PanelRango, QStringLiteral("ValoracionEnMonedaBase"),
                                            TBounds{720, 70, 205, 17}, [this](TCheckBox &c) {
                                                c.SetCaption(QStringLiteral("Valoración en Moneda Base"));
                                                c.SetChecked(true);
                                                c.SetOnClick([this](TComponent *S) { ValoracionClick(S); });
                                            });
}

void TFormLineasPedido::BuscarDatosDBEdit(TComponent *)
{
    // The box keeps its text when the search fails or brings nothing back. Only the "from" box is
    // filled here; the "to" box follows when the user leaves it.
    QVariantList valores;
    if (BuscarDatoFiltrado(QStringLiteral("ARTICULO"), 0, {}, valores) && !valores.isEmpty())
        EditDesdeArticulo->SetText(valores.first().toString());
}

void TFormLineasPedido::EditDesdeClienteExit(TComponent *)
{
    // A "from" of 0 is the open start of the range, and copying it would shrink the range to
    // customer 0. Typing 430 gives 430 to 430, replacing whatever "to" held, so a wider range
    // needs "to" typed afterwards.
    if (EditDesdeCliente->Text() != u"0")
        EditHastaCliente->SetText(EditDesdeCliente->Text());
}

void TFormLineasPedido::EditDesdeArticuloExit(TComponent *)
{
    // The open start is an empty text here, so it is the empty box that leaves "to" alone.
    if (!EditDesdeArticulo->Text().isEmpty())
        EditHastaArticulo->SetText(EditDesdeArticulo->Text());
}

void TFormLineasPedido::pbRangoGruposAnalisisClick(TComponent *)
{
    // The earlier selection is passed in and replaced by the answer. It is kept as text and
    // becomes SQL only in Rangos.
    if (ModuloDatos)
        GruposAnalisisSeleccionados =
            ModuloDatos->SeleccionGruposAnalisis(QStringLiteral("Articulo,Cliente"), GruposAnalisisSeleccionados);
}

TSituaciones TFormLineasPedido::Situaciones() const
{
    TSituaciones s;
    s.Previstos = Previstos->Checked();
    s.Pendientes = Pendientes->Checked();
    s.Terminados = Terminados->Checked();
    s.Anulados = Anulados->Checked();
    return s;
}

bool TFormLineasPedido::ValidacionDatosOK()
{
    // Checks the ranges as typed, without the groups' conditions. RangosTecleados is virtual, so a
    // derived form's own version is what gets checked.
    return RangosDetalleValidos(RangosTecleados(), Situaciones());
}

TRangosDetallePedidos TFormLineasPedido::RangosTecleados() const
{
    TRangosDetallePedidos r;
    r.PorOrden = false;
    r.DesdeCliente = EditDesdeCliente->Text();
    r.HastaCliente = EditHastaCliente->Text();
    r.DesdeFEntrega = EditDesdeFEntrega->Text();
    r.HastaFEntrega = EditHastaFEntrega->Text();
    r.DesdeArticulo = EditDesdeArticulo->Text();
    r.HastaArticulo = EditHastaArticulo->Text();
    r.DesdeFecha = EditDesdeFecha->Text();
    r.HastaFecha = EditHastaFecha->Text();
    // These boxes are null when the panel was built without order numbers; the two fields then
    // keep the values the structure starts with.
    if (EditDesdeRegistro) {
        r.DesdeRegistro = EditDesdeRegistro->Text();
        r.HastaRegistro = EditHastaRegistro->Text();
    }
    return r;
}

TRangosDetallePedidos TFormLineasPedido::Rangos() const
{
    TRangosDetallePedidos r = RangosTecleados();
    // The mapping ties article groups to L.CodigoArticulo and customer groups to P.CodigoCliente,
    // so a statement using these conditions must give its tables the aliases L and P. Without the
    // module the ranges go out with no group conditions added.
    if (ModuloDatos)
        ModuloDatos->AsignaCondicionesSQLGA(GruposAnalisisSeleccionados,
                                            QStringLiteral("ARTICULO=L.CodigoArticulo,CLIENTE=P.CodigoCliente"),
                                            r.JoinGruposAnalisis, r.WhereGruposAnalisis);
    return r;
}

} // namespace qvn
