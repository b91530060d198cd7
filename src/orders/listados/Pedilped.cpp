/*
 * Collects the choices for the customer orders listing and hands them to the TfPEQRLPED layout.
 * The constructor builds the controls, FormCreate sets the year's dates, and a click on pbListar
 * validates the edits and copies every choice into the ListadoPedidos variables. EjecutarListado
 * then runs the layout, which is why those variables must be complete before it is called. The
 * analysis groups come from a separate selection and stay in GruposAnalisisSeleccionados between
 * runs.
 */
#include "Pedilped.h"

#include "BandasListados.h"
#include "ListadoPedidos.h"
#include "Peqrlped.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/RangosForm.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/os/Clock.h>
#include <platform/ui/StdCtrls.h>

#include <memory>

namespace qvn {

// Besides the two methods, Listando is published as a property, so code that knows the form just
// by name can ask whether a run is in progress.
const TMetaClass &TfPEDILPED::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPEDILPED"), &TFormListado::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfPEDILPED::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfPEDILPED::pbListarClick)
                                       .Property(QStringLiteral("Listando"), &TfPEDILPED::Listando);
    return meta;
}

// Lays out the form from top to bottom with a running y: first the range rows, then the group
// button, then four columns of options that share one starting height.
TfPEDILPED::TfPEDILPED(TComponent *AOwner) : TFormListado(AOwner, QStringLiteral("fPEDILPED"))
{
    SetCaption(QStringLiteral("Listado de Pedidos de Cliente"));
    SetClientSize(640, 470);

    pbListar = CrearPanelControl(QStringLiteral("pbListar"), QStringLiteral("&Listar"), 460,
                                 [this](TComponent *Sender) { pbListarClick(Sender); });
    auto *panel = Add<TPanel>(this, QStringLiteral("PanelDatos"), TAlign::alClient);
    // Each row gives a name, a caption, the addresses of the two member pointers to fill, the
    // maximum length and the two default texts. The returned height is where the next control
    // goes, so adding a row moves everything below it. The article's upper default is a run of z
    // so that ordinary codes sort before it.
    int y = CrearRangosForm(
        *this, panel,
        {
            {"Registro", "Desde Nº Registro", &DesdeRegistro, &HastaRegistro, 9, "0", "999999999"},
            {"Articulo", "Desde Artículo", &DesdeArticulo, &HastaArticulo, 30, "", "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz"},
            {"FechaRegistro", "Desde Fecha Registro", &DesdeFechaRegistro, &HastaFechaRegistro, 10, "", ""},
            {"Cliente", "Desde Cliente", &DesdeCliente, &HastaCliente, 9, "0", "999999999"},
            {"FechaEntrega", "Desde Fecha Entrega", &DesdeFechaEntrega, &HastaFechaEntrega, 10, "", ""},
            {"CodigoAgente", "Desde Agente", &DesdeCodigoAgente, &HastaCodigoAgente, 20, "0", "9999"},
            {"CodigoResponsableCuenta", "Desde Responsable", &DesdeCodigoResponsableCuenta,
             &HastaCodigoResponsableCuenta, 20, "0", "9999"},
        },
        {}, 8);
    pbRangoGruposAnalisis =
        Add<TButton>(panel, QStringLiteral("pbRangoGruposAnalisis"), TBounds{150, y, 200, 23}, [this](TButton &b) {
            b.SetCaption(QStringLiteral("Desde-Hasta Grupo de Análisis"));
            b.SetOnClick([this](TComponent *S) { pbRangoGruposAnalisisClick(S); });
        });
    // Leaves the 23 units of the button and a gap of 7. The lambdas below capture y by reference
    // and read it when called, so it must not change again until the last of them has been used.
    y += 30;
    const auto grupo = [&](const QString &Nombre, const QString &Titulo, int X) {
        Add<TLabel>(panel, Nombre, TBounds{X, y, 150, 17}, [&](TLabel &l) { l.SetCaption(Titulo); });
    };
    grupo(QStringLiteral("LabelClasificacion"), QStringLiteral("Tipo Clasificación"), 8);
    grupo(QStringLiteral("LabelSituacion"), QStringLiteral("Situación"), 170);
    grupo(QStringLiteral("LabelValoracion"), QStringLiteral("Valoración"), 300);
    grupo(QStringLiteral("LabelOpciones"), QStringLiteral("Opciones"), 460);
    // Writes the new button into the member passed by reference. Row n stands at y + 18 + 18n, so
    // "Por Cliente" in row 3 is 72 below the column titles. Captions are read as UTF-8 because
    // they may hold accents; control names are plain ASCII.
    const auto radio = [&](TRadioButton *&Boton, const char *Nombre, const char *Texto, int Fila) {
        Boton = Add<TRadioButton>(panel, QString::fromLatin1(Nombre), TBounds{8, y + 18 + 18 * Fila, 150, 17},
                                  [&](TRadioButton &r) { r.SetCaption(QString::fromUtf8(Texto)); });
    };
    radio(PorRegistro, "PorRegistro", "Por Nº Registro", 0);
    radio(PorArticulo, "PorArticulo", "Por Artículo ", 1);
    radio(PorFechaEntrega, "PorFechaEntrega", "Por Fecha Entrega", 2);
    radio(PorCliente, "PorCliente", "Por Cliente", 3);
    radio(PorAgente, "PorAgente", "Por Agente", 4);
    radio(PorResponsableCuenta, "PorResponsableCuenta", "Por Responsable", 5);
    // A starting choice, so that one classification is marked from the outset.
    PorRegistro->SetChecked(true);
    // Same row arithmetic as the radio buttons, with the column as a parameter: it serves both the
    // states at 170 and the options at 460.
    const auto casilla = [&](TCheckBox *&Caja, const char *Nombre, const char *Texto, int X, int Fila, bool Marcada) {
        Caja = Add<TCheckBox>(panel, QString::fromLatin1(Nombre), TBounds{X, y + 18 + 18 * Fila, 150, 17},
                              [&](TCheckBox &c) {
                                  c.SetCaption(QString::fromUtf8(Texto));
                                  c.SetChecked(Marcada);
                              });
    };
    // By default the listing covers planned and pending orders and leaves out finished and
    // cancelled ones.
    casilla(Previstos, "Previstos", "Previstos", 170, 0, true);
    casilla(Pendientes, "Pendientes", "Pendientes", 170, 1, true);
    casilla(Terminados, "Terminados", "Terminados", 170, 2, false);
    casilla(Anulados, "Anulados", "Anulados", 170, 3, false);
    // Radio buttons exclude one another within their parent. The valuation buttons need a panel of
    // their own, or choosing one would clear the classification.
    auto *valoracion = Add<TPanel>(panel, QStringLiteral("PanelValoracion"), TBounds{300, y + 16, 150, 60});
    const auto valor = [&](TRadioButton *&Boton, const char *Nombre, const char *Texto, int Fila) {
        Boton = Add<TRadioButton>(valoracion, QString::fromLatin1(Nombre), TBounds{0, 2 + 18 * Fila, 150, 17},
                                  [&](TRadioButton &r) { r.SetCaption(QString::fromUtf8(Texto)); });
    };
    valor(SinValorar, "SinValorar", "Sin valorar", 0);
    valor(EnMonedaOriginal, "EnMonedaOriginal", "En Moneda Original", 1);
    valor(EnMonedaBase, "EnMonedaBase", "En Moneda Base", 2);
    SinValorar->SetChecked(true);
    casilla(SepararEnPaginas, "SepararEnPaginas", "Separar en Páginas", 460, 0, false);
    casilla(VisualizacionPrevia, "VisualizacionPrevia", "Visualización Previa", 460, 1, true);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

// Runs after the constructor and replaces the empty date defaults. It also clears the group
// selection, so a new form starts without one.
void TfPEDILPED::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    const QString anio = QString::number(Clock::Today().year());
    DesdeFechaRegistro->SetText(QStringLiteral("1/1/") + anio);
    HastaFechaRegistro->SetText(QStringLiteral("31/12/") + anio);
    // The delivery range gets an upper end but no lower one: its first date is left empty.
    HastaFechaEntrega->SetText(QStringLiteral("31/12/") + anio);
    DesdeFechaEntrega->SetText({});
    GruposAnalisisSeleccionados.clear();
}

// Checks the fields in table order and stops at the first one refused, so the later ones are not
// examined. The article range is free text and has no check. Registration dates are tested one by
// one, the delivery dates as a pair by FechasEntregaValidas, since the first may be empty.
bool TfPEDILPED::ValidarRangosListadoPedidos()
{
    const std::pair<TEdit *, const char *> enteros[] = {
        {DesdeRegistro, "Desde Registro"},
        {HastaRegistro, "Hasta Registro"},
        {DesdeCliente, "Desde Cliente"},
        {HastaCliente, "Hasta Cliente"},
        {DesdeCodigoAgente, "Desde Agente"},
        {HastaCodigoAgente, "Hasta Agente"},
        {DesdeCodigoResponsableCuenta, "Desde Responsable de Cuenta"},
        {HastaCodigoResponsableCuenta, "Hasta Responsable de Cuenta"},
    };
    for (const auto &[edit, titulo] : enteros)
        if (!EsEnteroValido(edit->Text(), QString::fromUtf8(titulo)))
            return false;
    return EsFechaValida(DesdeFechaRegistro->Text(), QStringLiteral("Desde Fecha Registro")) &&
           EsFechaValida(HastaFechaRegistro->Text(), QStringLiteral("Hasta Fecha Registro")) &&
           FechasEntregaValidas(*DesdeFechaEntrega, *HastaFechaEntrega);
}

// Turns the state of the controls into the listing's parameters and launches it. Nothing is
// written to the parameters unless validation has passed.
void TfPEDILPED::pbListarClick(TComponent *)
{
    if (Listando() || !ValidarRangosListadoPedidos())
        return;
    // Declared before the work starts and destroyed on return, so the in-progress state covers the
    // whole of EjecutarListado.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));

    const std::pair<TRadioButton *, const char *> clasificaciones[] = {
        {PorRegistro, "PorRegistro"},
        {PorArticulo, "PorArticulo"},
        {PorFechaEntrega, "PorFechaEntrega"},
        {PorAgente, "PorAgente"},
        {PorResponsableCuenta, "PorResponsableCuenta"},
    };
    // PorCliente is the value left when none of the five buttons in the table is marked, which is
    // why it is missing from the table. A new classification needs its own entry there, or it
    // would be listed by customer.
    ListadoPedidosClasificacion = QStringLiteral("PorCliente");
    for (const auto &[boton, nombre] : clasificaciones)
        if (boton->Checked()) {
            ListadoPedidosClasificacion = QString::fromLatin1(nombre);
            break;
        }
    // EnMonedaOriginal is what remains when neither of the other two is marked, so it is not
    // tested by itself.
    ListadoPedidosValoracion = SinValorar->Checked()     ? QStringLiteral("SinValorar")
                               : EnMonedaBase->Checked() ? QStringLiteral("EnMonedaBase")
                                                         : QStringLiteral("EnMonedaOriginal");
    // Relies on the validation above: toInt gives 0 for a text it cannot convert, which would pass
    // unnoticed as a limit. Spaces around the number are dropped, so " 25 " gives 25.
    const auto entero = [](TEdit *Edit) { return Edit->Text().trimmed().toInt(); };
    ListadoPedidosRegistroDesde = entero(DesdeRegistro);
    ListadoPedidosRegistroHasta = entero(HastaRegistro);
    ListadoPedidosFechaDesde = FechaRango(*DesdeFechaRegistro);
    ListadoPedidosFechaHasta = FechaRango(*HastaFechaRegistro);
    ListadoPedidosEntregaDesde = FechaRango(*DesdeFechaEntrega);
    ListadoPedidosEntregaHasta = FechaRango(*HastaFechaEntrega);
    ListadoPedidosClienteDesde = entero(DesdeCliente);
    ListadoPedidosClienteHasta = entero(HastaCliente);
    ListadoPedidosAgenteDesde = entero(DesdeCodigoAgente);
    ListadoPedidosAgenteHasta = entero(HastaCodigoAgente);
    ListadoPedidosResponsableDesde = entero(DesdeCodigoResponsableCuenta);
    ListadoPedidosResponsableHasta = entero(HastaCodigoResponsableCuenta);
    // Article codes are passed as typed, without trimming or conversion.
    ListadoPedidosArticuloDesde = DesdeArticulo->Text();
    ListadoPedidosArticuloHasta = HastaArticulo->Text();
    ListadoPedidosPrevistos = Previstos->Checked();
    ListadoPedidosPendientes = Pendientes->Checked();
    ListadoPedidosTerminados = Terminados->Checked();
    ListadoPedidosAnulados = Anulados->Checked();
    ListadoPedidosSepararPaginas = SepararEnPaginas->Checked();
    ListadoPedidosGruposAnalisis = GruposAnalisisSeleccionados;

    // Must stay last: the layout receives no ranges as arguments, just the form and the preview
    // choice.
    EjecutarListado<TfPEQRLPED>(this, VisualizacionPrevia->Checked());
}

// The present selection is passed in and replaced by the result. Without ModuloDatos the click
// does nothing and the selection is kept. The new value reaches the listing at the next run, when
// pbListarClick copies it.
void TfPEDILPED::pbRangoGruposAnalisisClick(TComponent *)
{
    if (ModuloDatos)
        GruposAnalisisSeleccionados = ModuloDatos->SeleccionGruposAnalisis(QStringLiteral("Articulo,Cliente,Agente"),
                                                                           GruposAnalisisSeleccionados);
}

} // namespace qvn
