/*
 * Builds the cost simulation window in code, checks its header fields, runs Simulacion with them
 * and paints the result. Header and options go through ValidacionDatosCabecera to SimularCostos,
 * which hands plain values to Simulacion and then calls MostrarFilas. MostrarFilas filters the
 * simulation's rows into the grid and notes in visibles_ which simulation row stands behind each
 * grid row. The menu handlers go back through that list, so it has to be rebuilt when the rows or
 * the filters change. Options that alter costs run the simulation again, while those that just
 * hide rows repaint.
 */
#include "Prodvsup.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/MetaClass.h>
#include <platform/ui/Application.h>
#include <platform/ui/Grids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QSignalBlocker>
#include <production/MDProduccion.h>

namespace qvn {

namespace {

// The simulation's figures as the panels and the grid show them.
QString TextoSimulacion(const Decimal &Valor)
{
    return TextoImporte(Valor, 2) + u' ';
}

} // namespace

// The table is built once, on the first call. The compiler checks the member pointers but not the
// strings, so a renamed method needs its string changed by hand as well.
const TMetaClass &TfPRODVSUP::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPRODVSUP"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfPRODVSUP::FormCreate)
            .Method(QStringLiteral("pbAplicarClick"), &TfPRODVSUP::pbAplicarClick)
            .Method(QStringLiteral("CambiarOpAlternativaClick"), &TfPRODVSUP::CambiarOpAlternativaClick);
    return meta;
}

// Creates the controls from parent to child and hooks up the handlers. Nothing is simulated while
// the form is being built: the first run belongs to FormCreate, when every pointer used by
// SimularCostos and MostrarFilas has been set.
TfPRODVSUP::TfPRODVSUP(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPRODVSUP"))
{
    SetCaption(QStringLiteral("Simulación de Costos por Pantalla"));
    SetFormStyle(TFormStyle::fsMDIChild);
    SetClientSize(760, 520);
    SetKeyPreview(true);
    auto *cabecera =
        Add<TPanel>(this, QStringLiteral("PanelCabecera"), TAlign::alTop, [](TPanel &p) { p.SetHeight(64); });
    // Captions go through fromUtf8 because they carry accents; the component names are plain
    // ASCII, so fromLatin1 is enough for them.
    const auto etiqueta = [&](QWidget *Padre, const char *Nombre, const char *Texto, TBounds Limites) {
        return Add<TLabel>(Padre, QString::fromLatin1(Nombre), Limites,
                           [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    etiqueta(cabecera, "LabelCodigoArticulo", "Artículo", {8, 10, 60, 17});
    EditCodigoArticulo = Add<TEdit>(cabecera, QStringLiteral("EditCodigoArticulo"), TBounds{72, 6, 150, 23},
                                    [](TEdit &e) { e.SetMaxLength(30); });
    EditDescripcion = Add<TEdit>(cabecera, QStringLiteral("EditDescripcion"), TBounds{226, 6, 300, 23},
                                 [](TEdit &e) { e.SetReadOnly(true); });
    etiqueta(cabecera, "LabelCodigoRuta", "Ruta", {8, 38, 60, 17});
    // csDropDown leaves the text editable, unlike csDropDownList, so the route handed to Simular
    // may be one that is not in the list.
    CodigoRuta = Add<TComboBox>(cabecera, QStringLiteral("CodigoRuta"), TBounds{72, 34, 100, 23},
                                [](TComboBox &c) { c.SetStyle(TComboBoxStyle::csDropDown); });
    etiqueta(cabecera, "LabelCantidad", "Cantidad", {190, 38, 60, 17});
    EditCantidad = Add<TEdit>(cabecera, QStringLiteral("EditCantidad"), TBounds{254, 34, 90, 23});
    etiqueta(cabecera, "LabelActividad", "Actividad", {360, 38, 60, 17});
    EditActividad = Add<TEdit>(cabecera, QStringLiteral("EditActividad"), TBounds{424, 34, 60, 23});
    pbAplicar = Add<TButton>(cabecera, QStringLiteral("pbAplicar"), TBounds{580, 6, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Aplicar"));
        b.SetHint(QStringLiteral("Aplicar el rango seleccionado"));
        b.SetOnClick([this](TComponent *Sender) { pbAplicarClick(Sender); });
    });
    pbSalir = Add<TButton>(cabecera, QStringLiteral("pbSalir"), TBounds{670, 6, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Salir"));
        b.SetOnClick([this](TComponent *) { Close(); });
    });
    auto *opciones =
        Add<TPanel>(this, QStringLiteral("PanelOpciones"), TAlign::alTop, [](TPanel &p) { p.SetHeight(70); });
    const auto grupo = [&](const char *Nombre, const char *Texto, int x, int Ancho) {
        return Add<TGroupBox>(opciones, QString::fromLatin1(Nombre), TBounds{x, 2, Ancho, 66},
                              [&](TGroupBox &g) { g.SetCaption(QString::fromUtf8(Texto)); });
    };
    const auto rerun = [this](TComponent *) { SimularCostos(); };
    const auto radio = [&](TGroupBox *Grupo, const char *Nombre, const char *Texto, int y, bool Marcado) {
        return Add<TRadioButton>(Grupo, QString::fromLatin1(Nombre), TBounds{6, y, 200, 18}, [&](TRadioButton &r) {
            r.SetCaption(QString::fromUtf8(Texto));
            r.SetChecked(Marcado);
            // The handler is attached after SetChecked, so marking the default button cannot start
            // a simulation while later controls are still null.
            r.SetOnClick(rerun);
        });
    };
    auto *explosion = grupo("GrupoExplosion", "Tipo de Explosión", 4, 220);
    // In each of the three radio groups the last button is never read by SimularCostos:
    // PiezaConjunto, TarifaCVS and PrecioStandard stand for the case where the others are
    // unmarked.
    ExplosionTodaEstructura =
        radio(explosion, "ExplosionTodaEstructura", "Por Explosión de Toda la Estructura", 18, true);
    PiezaConjunto = radio(explosion, "PiezaConjunto", "Por Tipo Componente (Pieza o Conjunto)", 40, false);
    auto *tarifa = grupo("GrupoTarifa", "Tarifa ", 228, 90);
    TarifaCTS = radio(tarifa, "TarifaCTS", "C.T.S.", 18, true);
    TarifaCVS = radio(tarifa, "TarifaCVS", "C.V.S.", 40, false);
    auto *materiales = grupo("GrupoMateriales", "Tarifa de Materiales", 322, 180);
    PrecioMedio = radio(materiales, "PrecioMedio", "Precio Medio", 14, true);
    UltimoPrecioCompra = radio(materiales, "UltimoPrecioCompra", "Último Precio Compra", 30, false);
    PrecioStandard = radio(materiales, "PrecioStandard", "Precio Stándard", 46, false);
    auto *opcionesGrupo = grupo("GrupoOpciones", "Opciones", 506, 250);
    const auto casilla = [&](const char *Nombre, const char *Texto, int y) {
        return Add<TCheckBox>(opcionesGrupo, QString::fromLatin1(Nombre), TBounds{6, y, 230, 16}, [&](TCheckBox &c) {
            c.SetCaption(QString::fromUtf8(Texto));
            c.SetChecked(true);
        });
    };
    IncluirDefectuosas = casilla("IncluirDefectuosas", "Incluir % Defectuosas", 14);
    IncluirDefectuosas->SetOnClick(rerun);
    VerOperaciones = casilla("VerOperaciones", "Ver Operaciones", 30);
    VerOpAlternativas = casilla("VerOpAlternativas", "Ver Operaciones Alternativas", 46);
    // The alternatives follow their operations: hiding operations unmarks and disables the second
    // box, and showing them again marks it, whatever it was before. The costs do not depend on
    // either box, so a repaint is enough.
    VerOperaciones->SetOnClick([this](TComponent *) {
        VerOpAlternativas->SetChecked(VerOperaciones->Checked());
        VerOpAlternativas->SetEnabled(VerOperaciones->Checked());
        MostrarFilas();
    });
    VerOpAlternativas->SetOnClick([this](TComponent *) { MostrarFilas(); });
    auto *totales =
        Add<TPanel>(this, QStringLiteral("PanelTotales"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(44); });
    // Eight panels advance 94 pixels each from 4, so the last starts at 662 and ends at 752, just
    // inside the 760 of the client width. A ninth would not fit.
    int x = 4;
    const auto panel = [&](const char *Nombre, const char *Titulo) {
        // The joined name is a temporary that lives until the end of this statement; etiqueta
        // makes its own QString from it before then.
        etiqueta(totales, (QByteArray("Label") + Nombre).constData(), Titulo, {x, 2, 90, 16});
        auto *valor = etiqueta(totales, Nombre, "", {x, 20, 90, 20});
        valor->SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        x += 94;
        return valor;
    };
    PanelTiempoPreparacion = panel("PanelTiempoPreparacion", "T.Preparación");
    PanelTiempoEjecucion = panel("PanelTiempoEjecucion", "T.Ejecución");
    PanelCostoPreparacion = panel("PanelCostoPreparacion", "C.Preparación");
    PanelCostoEjecucion = panel("PanelCostoEjecucion", "C.Ejecución");
    PanelCostoExterior = panel("PanelCostoExterior", "C.Exterior");
    PanelCostoMaterial = panel("PanelCostoMaterial", "C.Material");
    PanelCostoTotal = panel("PanelCostoTotal", "Total");
    PanelCostoUnitario = panel("PanelCostoUnitario", "Unitario");
    DBGrid1 = Add<TStringGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TStringGrid &g) {
        const char *titulos[] = {"Nivel",  "Código",  "Descripción",   "Cantd/Tiempo",
                                 "Precio", "Importe", "Observaciones", "SECU"};
        g.SetColCount(8);
        g.SetRowCount(1);
        g.SetFixedRows(1);
        for (int c = 0; c < 8; ++c)
            g.SetCells(c, 0, QString::fromUtf8(titulos[c]));
    });
    PopupMenu2 = Add<TPopupMenu>(QStringLiteral("PopupMenu2"));
    CambiarOpAlternativa = Add<TMenuItem>(QStringLiteral("CambiarOpAlternativa"));
    CambiarOpAlternativa->SetCaption(QStringLiteral("&Sustituir la Operación por la Operación Alternativa Actual"));
    CambiarOpAlternativa->SetOnClick([this](TComponent *Sender) { CambiarOpAlternativaClick(Sender); });
    PopupMenu2->Add(CambiarOpAlternativa);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(DBGrid1, &QWidget::customContextMenuRequested, DBGrid1, [this](const QPoint &Punto) {
        // Grid row 0 holds the titles, hence the 1 taken off. The grid's current row decides what
        // the menu offers; Punto serves just to place it.
        const int fila = DBGrid1->Row() - 1;
        const TFilaSimulacion *f =
            fila >= 0 && fila < visibles_.size() ? &Simulacion.Filas()[visibles_[fila]] : nullptr;
        // Enabled on operation rows that have a code. Structure rows fail on Nivel, and the
        // description row under a route's own operation fails on its blank Codigo. The description
        // row of an alternative does carry a code and its OpAlternativa, so choosing from there
        // works too.
        CambiarOpAlternativa->SetEnabled(f && f->NumeroSecuencia == 0 && f->Nivel.isEmpty() && !f->Codigo.isEmpty() &&
                                         !f->NumeroOperacion.isEmpty());
        // For a scrolling widget Qt gives this position in viewport coordinates, so mapping from
        // the grid itself would shift the menu by the frame.
        const QPoint global = DBGrid1->viewport()->mapToGlobal(Punto);
        PopupMenu2->Popup(global.x(), global.y());
    });
    // Leaving a field checks that field alone, because Sender is the control left, and a failed
    // check brings the focus back to it. The pointer e is captured by value since the loop
    // variable is gone when the handler runs.
    for (TEdit *e : {EditCodigoArticulo, EditCantidad, EditActividad})
        e->SetOnExit([this, e](TComponent *Sender) {
            if (!ValidacionDatosCabecera(Sender))
                e->SetFocus();
        });
    CodigoRuta->SetOnChange([this](TComponent *) { SimularCostos(); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

// Reloads the parameters before reading the standard activity, so a value changed since the last
// load is the one offered. A parameter that is not a whole number, or no MDProduccion, gives 0.
// The lowest article code is then put in the header and simulated, which also fills description,
// quantity and routes through the validation.
void TfPRODVSUP::FormCreate(TComponent *)
{
    if (MDProduccion)
        TModuloDatos::RefrescarTabla(MDProduccion->Parametros);
    EditActividad->SetText(QString::number(
        MDProduccion ? MDProduccion->Parametro(QStringLiteral("ActividadStandard")).trimmed().toInt() : 0));
    EditCodigoArticulo->SetText(
        bd::Valor(QStringLiteral("SELECT TOP 1 Codigo FROM ARTICULO ORDER BY Codigo")).toString().trimmed());
    SimularCostos();
}

// Besides checking, this loads what depends on the article. The lookup runs when the code differs
// from the last one accepted, so repeated simulations keep the route and quantity chosen. A
// rejected code is not remembered: it fails again on the next check, and typing the former code
// back needs no lookup because description and routes were left as they were.
bool TfPRODVSUP::ValidacionDatosCabecera(TComponent *Sender)
{
    // Each check that applies runs, even after one that failed.
    const auto aplica = [Sender](TComponent *Control) { return !Sender || Sender == Control; };
    bool ok = true;
    const QString articulo = EditCodigoArticulo->Text().trimmed();
    if (aplica(EditCodigoArticulo) && articulo != articuloAnterior_) {
        const QVariantMap a = bd::Fila(QStringLiteral("SELECT Codigo, Descripcion, LoteOptimo FROM ARTICULO WHERE "
                                                      "Codigo = ?"),
                                       {articulo});
        if (a.isEmpty()) {
            MensajeAviso(QStringLiteral("¡No existe el artículo!"));
            ok = false;
        } else {
            articuloAnterior_ = articulo;
            EditDescripcion->SetText(a.value(QStringLiteral("Descripcion")).toString());
            // The optimal lot is proposed when the quantity is blank, so a figure already typed
            // survives a change of article. A null or zero lot proposes 1.
            if (EditCantidad->Text().trimmed().isEmpty()) {
                const Decimal lote = Decimal::FromVariant(a.value(QStringLiteral("LoteOptimo"))).value_or(Decimal());
                EditCantidad->SetText(lote.IsZero() ? QStringLiteral("1") : lote.Normalized().ToString());
            }
            QStringList rutas;
            for (const QVariantMap &r : bd::Filas(QStringLiteral("SELECT CodigoRuta FROM RUTA WHERE CodigoArticulo = "
                                                                 "? ORDER BY CodigoRuta DESC"),
                                                  {articulo}))
                rutas << r.value(QStringLiteral("CodigoRuta")).toString().trimmed();
            // Refilling the list would otherwise signal a change of route, whose handler calls
            // SimularCostos and so comes back into this method before it has finished.
            const QSignalBlocker bloqueo(CodigoRuta);
            CodigoRuta->SetItems(rutas);
            // The blank route is preferred if the article has one. Otherwise the last item is
            // taken, which is the lowest code because the query sorts downwards: routes 1, 2 and 3
            // are listed as 3, 2, 1 and 1 is chosen.
            CodigoRuta->SetText(rutas.contains(QString()) || rutas.isEmpty() ? QString() : rutas.last());
        }
    }
    // The call stands to the left of && so that it is made even when ok is already false.
    if (aplica(EditCantidad))
        ok = EsNumeroValido(EditCantidad->Text(), QStringLiteral("Cantidad")) && ok;
    if (aplica(EditActividad))
        ok = EsEnteroValido(EditActividad->Text(), QStringLiteral("Actividad")) && ok;
    return ok;
}

// A fresh TSimulacionCostes also forgets the alternatives put in force so far. The runs started by
// the option buttons keep them, because Simular replaces the rows but not the choices.
void TfPRODVSUP::pbAplicarClick(TComponent *)
{
    Simulacion = TSimulacionCostes();
    SimularCostos();
}

// The result tells just whether the header was valid. If the explosion is stopped, Simular has
// already emptied its rows, so the grid is left with its titles, the totals are zero and this
// still returns true.
bool TfPRODVSUP::SimularCostos()
{
    if (!ValidacionDatosCabecera(nullptr))
        return false;
    TOpcionesSimulacion opciones;
    opciones.ExplosionTodaEstructura = ExplosionTodaEstructura->Checked();
    opciones.TarifaCTS = TarifaCTS->Checked();
    // Simular compares these exact texts, which have no accents although the captions do. A
    // spelling that matches neither of its comparisons would be priced at the average price.
    opciones.TarifaMateriales = PrecioMedio->Checked()          ? QStringLiteral("Precio Medio")
                                : UltimoPrecioCompra->Checked() ? QStringLiteral("Ultimo Precio Compra")
                                                                : QStringLiteral("Precio Standard");
    opciones.IncluirDefectuosas = IncluirDefectuosas->Checked();
    {
        // The inner block ends the guard's life before the grid is painted.
        TCursorGuard espera;
        Simulacion.Simular(EditCodigoArticulo->Text().trimmed(), CodigoRuta->Text(),
                           TextoADecimal(EditCantidad->Text()).value_or(Decimal()),
                           TextoADecimal(EditActividad->Text()).value_or(Decimal()), opciones);
    }
    MostrarFilas();
    return true;
}

// Filtering affects the rows shown and nothing else: the totals come from Totales, which goes
// through the whole simulation, so hiding operations does not lower the cost.
void TfPRODVSUP::MostrarFilas()
{
    visibles_.clear();
    const QList<TFilaSimulacion> &filas = Simulacion.Filas();
    for (int i = 0; i < filas.size(); ++i) {
        const TFilaSimulacion &f = filas[i];
        // A blank Nivel marks the rows of operations, including their description lines.
        if (f.Nivel.isEmpty() && !VerOperaciones->Checked())
            continue;
        // The mark is the text that FilasOperacion writes into Codigo, so the two must be changed
        // together.
        if (f.Codigo.contains(QStringLiteral("(Alt ")) && !VerOpAlternativas->Checked())
            continue;
        visibles_ << i;
    }
    DBGrid1->SetRowCount(visibles_.size() + 1);
    for (int r = 0; r < visibles_.size(); ++r) {
        const TFilaSimulacion &f = filas[visibles_[r]];
        // An operation with preparation time shows both times in one cell: 0.5 of preparation and
        // 2 of execution appear as two figures joined by a plus sign.
        const QString cantidad =
            f.Nivel.isEmpty() && !f.TiempoPreparacion.IsZero()
                ? TextoImporte(f.TiempoPreparacion, 2) + QStringLiteral(" + ") + TextoImporte(f.Cantidad, 2) + u' '
                : TextoSimulacion(f.Cantidad);
        // The order and the number of cells must match the titles set in the constructor. Sequence
        // 0, which the root and the operations have, is shown blank.
        const QString celdas[] = {f.Nivel,
                                  f.Codigo,
                                  f.Descripcion,
                                  cantidad,
                                  TextoImporte(f.Precio, 2),
                                  TextoImporte(f.Importe, 2),
                                  f.Observacion,
                                  f.NumeroSecuencia ? QString::number(f.NumeroSecuencia) : QString()};
        for (int c = 0; c < 8; ++c)
            DBGrid1->SetCells(c, r + 1, celdas[c]);
    }
    const TTotalesSimulacion t = Simulacion.Totales();
    const std::pair<TLabel *, Decimal> paneles[] = {{PanelTiempoPreparacion, t.TiempoPreparacion},
                                                    {PanelTiempoEjecucion, t.TiempoEjecucion},
                                                    {PanelCostoPreparacion, t.CostoPreparacion},
                                                    {PanelCostoEjecucion, t.CostoEjecucion},
                                                    {PanelCostoExterior, t.CostoExterior},
                                                    {PanelCostoMaterial, t.CostoMaterial},
                                                    {PanelCostoTotal, t.CostoTotal},
                                                    {PanelCostoUnitario, t.CostoUnitario}};
    for (const auto &[panel, valor] : paneles)
        panel->SetCaption(TextoSimulacion(valor));
}

// Puts the operation of the current row in force and repaints. No new run is needed, since the
// rows already hold the route's operation and its alternatives and Totales picks among them.
// Choosing the route's own row, whose OpAlternativa is blank, undoes an earlier substitution.
void TfPRODVSUP::CambiarOpAlternativaClick(TComponent *)
{
    const int fila = DBGrid1->Row() - 1;
    if (fila < 0 || fila >= visibles_.size())
        return;
    const TFilaSimulacion &f = Simulacion.Filas()[visibles_[fila]];
    // The reference f stays good here because ElegirOperacion touches the list of choices and not
    // the rows.
    Simulacion.ElegirOperacion(f.CodigoArticulo, f.CodigoRuta, f.NumeroOperacion, f.OpAlternativa);
    MostrarFilas();
    // A choice neither adds nor hides rows, so the same grid row still shows the same operation.
    DBGrid1->SelectCell(0, fila + 1);
}

} // namespace qvn
