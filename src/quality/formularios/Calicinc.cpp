/*
 * Builds a selection panel, a grid and a total in code and runs the chosen selection against the
 * database. The apply button, the option boxes and the totals box all end in EjecutarConsulta,
 * which reads the controls, checks them, loads Modelo, sets the related-document range on Filtro
 * and recomputes the total. The grid looks at Filtro and not at Modelo, so its row numbers are
 * those of the filtered and sorted view. The callers differ in the row order they leave behind: by
 * the first column, as loaded, or unchanged.
 */
#include "Calicinc.h"

#include "Calincon.h"

#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>

#include <QHeaderView>
#include <QTableView>

namespace qvn {

// The method is registered under its name as a string, which has to follow any renaming of
// pbAplicarClick.
const TMetaClass &TfCALICINC::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfCALICINC"), &TFormListado::StaticMetaClass())
                                       .Method(QStringLiteral("pbAplicarClick"), &TfCALICINC::pbAplicarClick);
    return meta;
}

TfCALICINC::TfCALICINC(TComponent *AOwner) : TFormListado(AOwner, QStringLiteral("fCALICINC"))
{
    SetCaption(QStringLiteral("Consulta de Informes de No Conformidad"));
    SetClientSize(900, 560);
    pbAplicar = CrearPanelControl(QStringLiteral("pbAplicar"), QStringLiteral("&Aplicar"), 8,
                                  [this](TComponent *Sender) { pbAplicarClick(Sender); });
    pbAplicar->SetHint(QStringLiteral("Aplicar el rango seleccionado"));
    auto *seleccion = Add<TPanel>(this, QStringLiteral("PanelSeleccion"), TAlign::alTop);
    seleccion->setMinimumHeight(150);
    const auto etiqueta = [this, seleccion](const char *Texto, TBounds Limites) {
        Add<TLabel>(seleccion, QString(), Limites, [Texto](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    // A Longitud of 0 sets no maximum length, as the date edits use it.
    const auto edit = [this, seleccion](const char *Nombre, TBounds Limites, int Longitud, const QString &Texto) {
        return Add<TEdit>(seleccion, QString::fromLatin1(Nombre), Limites, [&](TEdit &e) {
            if (Longitud)
                e.SetMaxLength(Longitud);
            e.SetText(Texto);
        });
    };
    // The initial mark is set before the click handler is attached, so it cannot start a query
    // while later controls are still null.
    const auto marca = [this, seleccion](const char *Nombre, const char *Texto, TBounds Limites, bool Marcada) {
        return Add<TCheckBox>(seleccion, QString::fromLatin1(Nombre), Limites, [this, Texto, Marcada](TCheckBox &c) {
            c.SetCaption(QString::fromUtf8(Texto));
            c.SetChecked(Marcada);
            c.SetOnClick([this](TComponent *Sender) { OpcionClick(Sender); });
        });
    };
    // A default-constructed selection supplies the starting text of the range edits; the check
    // boxes take theirs from the literals below.
    const TSeleccionNC inicial;
    etiqueta("Informe", {8, 12, 110, 17});
    EditDesdeInforme = edit("EditDesdeInforme", {120, 8, 140, 23}, 9, inicial.DesdeInforme);
    EditHastaInforme = edit("EditHastaInforme", {270, 8, 140, 23}, 9, inicial.HastaInforme);
    etiqueta("Fecha", {8, 38, 110, 17});
    EditDesdeFecha = edit("EditDesdeFecha", {120, 34, 140, 23}, 0, inicial.DesdeFecha);
    EditHastaFecha = edit("EditHastaFecha", {270, 34, 140, 23}, 0, inicial.HastaFecha);
    etiqueta("Documento", {8, 64, 110, 17});
    EditDesdeDocumento = edit("EditDesdeDocumento", {120, 60, 140, 23}, 20, inicial.DesdeDocumento);
    EditHastaDocumento = edit("EditHastaDocumento", {270, 60, 140, 23}, 20, inicial.HastaDocumento);
    etiqueta("Doc.Relacionado", {8, 90, 110, 17});
    EditDesdeDocRelacionado = edit("EditDesdeDocRelacionado", {120, 86, 140, 23}, 20, inicial.DesdeDocRelacionado);
    EditHastaDocRelacionado = edit("EditHastaDocRelacionado", {270, 86, 140, 23}, 20, inicial.HastaDocRelacionado);
    etiqueta("Situación", {430, 12, 120, 17});
    Resueltos = marca("Resueltos", "Resueltos", {430, 32, 140, 17}, false);
    NoResueltos = marca("NoResueltos", "No Resueltos", {430, 52, 140, 17}, true);
    etiqueta("Tipo No Conformidad", {590, 12, 200, 17});
    int y = 32;
    // Pairs the address of each member with the text that serves as both object name and caption.
    // The boxes stand 20 pixels apart, at 32, 52, 72, 92 and 112.
    for (auto [campo, nombre] :
         {std::pair{&Normal, "Normal"}, std::pair{&Improcedente, "Improcedente"}, std::pair{&Inutilidad, "Inutilidad"},
          std::pair{&Recuperable, "Recuperable"}, std::pair{&Retenida, "Retenida"}}) {
        *campo = marca(nombre, nombre, {590, y, 140, 17}, true);
        y += 20;
    }
    pbTotales = marca("pbTotales", "Activar/Desactivar Totales", {430, 86, 150, 17}, false);
    // Takes the place of the OpcionClick handler that marca attached, so that switching the totals
    // does not undo the sort order.
    pbTotales->SetOnClick([this](TComponent *Sender) { pbTotalesClick(Sender); });
    pbAccederA_InformeInspeccion = Add<TButton>(
        seleccion, QStringLiteral("pbAccederA_InformeInspeccion"), TBounds{430, 112, 200, 25}, [this](TButton &b) {
            b.SetCaption(QStringLiteral("Informe de No Conformidad"));
            b.SetHint(QStringLiteral("Acceso a la Introducción de Informes de No Conformidad"));
            b.SetOnClick([this](TComponent *Sender) { pbAccederA_InformeInspeccionClick(Sender); });
        });
    auto *pie = Add<TPanel>(this, QStringLiteral("PanelCantidad"), TAlign::alBottom);
    pie->setMinimumHeight(28);
    Add<TLabel>(pie, QStringLiteral("LabelCantidad"), TBounds{8, 6, 80, 17},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Cantidad")); });
    PanelTotal = Add<TLabel>(pie, QStringLiteral("PanelTotal"), TBounds{90, 6, 160, 17},
                             [](TLabel &l) { l.SetCaption(QStringLiteral("0 ")); });
    Filtro.setSourceModel(&Modelo);
    auto *centro = Add<TPanel>(this, QStringLiteral("PanelRejilla"), TAlign::alClient);
    DBGrid1 = new QTableView(centro);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(&Filtro);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setGeometry(0, 0, 900, 340);
    QObject::connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, DBGrid1,
                     [this](int Columna) { DBGrid1TitleClick(Columna); });
}

// Takes the selection from the controls as they stand, without checking it; EjecutarConsulta does
// that.
TSeleccionNC TfCALICINC::Seleccion() const
{
    TSeleccionNC s;
    s.DesdeInforme = EditDesdeInforme->Text();
    s.HastaInforme = EditHastaInforme->Text();
    s.DesdeFecha = EditDesdeFecha->Text();
    s.HastaFecha = EditHastaFecha->Text();
    s.DesdeDocumento = EditDesdeDocumento->Text();
    s.HastaDocumento = EditHastaDocumento->Text();
    s.DesdeDocRelacionado = EditDesdeDocRelacionado->Text();
    s.HastaDocRelacionado = EditHastaDocRelacionado->Text();
    s.Resueltos = Resueltos->Checked();
    s.NoResueltos = NoResueltos->Checked();
    // Drops whatever types a default selection holds, so that the ticked ones alone remain.
    s.Tipos.clear();
    // A type goes into the selection as the name of its check box, so the object names given in
    // the constructor are query data and not free to change.
    for (TCheckBox *tipo : {Inutilidad, Recuperable, Retenida, Normal, Improcedente})
        if (tipo->Checked())
            s.Tipos << tipo->Name();
    return s;
}

// Loads the rows first, then narrows them, then totals them. The total is read from Filtro, so the
// range must be set before CalcularTotales. An incorrect selection returns before the model is
// touched and leaves the former rows on view.
bool TfCALICINC::EjecutarConsulta()
{
    const TSeleccionNC seleccion = Seleccion();
    if (!SeleccionNCCorrecta(seleccion))
        return false;
    try {
        Modelo.Cargar(FilasConsultaNC(SentenciaConsultaNC(seleccion)));
    } catch (const std::exception &Error) {
        // Empties the grid, so that rows of the former selection are not taken for the result of
        // the one that failed.
        Modelo.Cargar({});
        MensajeAviso(QStringLiteral("¡Imposible realizar la consulta!. Motivo: ") + QString::fromUtf8(Error.what()));
        return false;
    }
    Filtro.SetRangoDocRelacionado(seleccion.DesdeDocRelacionado, seleccion.HastaDocRelacionado);
    CalcularTotales();
    return true;
}

void TfCALICINC::pbAplicarClick(TComponent *)
{
    if (!EjecutarConsulta())
        return;
    Filtro.sort(0, Qt::AscendingOrder);
}

void TfCALICINC::OpcionClick(TComponent *)
{
    // Sorting by column -1 takes the sort off a Qt proxy model, which brings back the order of the
    // source rows.
    if (EjecutarConsulta())
        Filtro.sort(-1);
}

void TfCALICINC::pbTotalesClick(TComponent *)
{
    EjecutarConsulta();
}

void TfCALICINC::CalcularTotales()
{
    // With the box unticked the total shows as zero and Filtro is not asked to add up anything.
    const double total = pbTotales->Checked() ? Filtro.TotalCantidad() : 0;
    PanelTotal->SetCaption(FormatFloat(QStringLiteral("#,##0.00"), total) + u' ');
}

void TfCALICINC::DBGrid1TitleClick(int Columna)
{
    Filtro.OrdenarPorTitulo(Columna);
}

// Opens the entry form and places its table on the report of the current grid row. With no current
// row, no data module or no permission for the user it returns without a message.
void TfCALICINC::pbAccederA_InformeInspeccionClick(TComponent *)
{
    const QModelIndex actual = DBGrid1->currentIndex();
    if (!actual.isValid() || !ModuloDatos ||
        !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                               QStringLiteral("Introducción de Informes de No Conformidad")))
        return;
    // The index comes from the grid, whose model is Filtro, so its row goes to FilaMostrada and
    // not to Modelo, where the same number could be another report.
    const QVariant numero = Filtro.FilaMostrada(actual.row()).value(QStringLiteral("NumeroInforme"));
    TForm *entrada = nullptr;
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fCALINCON")), entrada, QStringLiteral("fCALINCON"),
                   QStringLiteral("Create"));
    // The cast gives null when no form was opened or it is of another class, and then nothing more
    // is done. A number the table cannot find closes the form again, so it does not stay open on a
    // different report.
    auto *informes = dynamic_cast<TfCALINCON *>(entrada);
    if (informes && !informes->Table1->FindKey({numero}))
        informes->Close();
}

} // namespace qvn
