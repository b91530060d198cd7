/*
 * Database grid that works over a table holding only a block of its rows at a time. Keys, scroll
 * codes and option changes first look for an active TQVNTable behind the grid and move that table;
 * with any other dataset they fall through to TDBGrid. Once loaded, the grid chains its key
 * handler before the existing one and puts two entries at the top of its popup menu, served by one
 * handler object that all grids share. Both entries lead to the same Excel export: one for the
 * user, the other into a temporary folder whose workbook is passed to the OnPreguntarIA callback.
 */
#include "QVNDBGrid.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNExportacion.h>
#include <genew/db/QVNTable.h>

#include <platform/os/DesktopOpen.h>
#include <platform/os/TempFolders.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QScrollBar>
#include <QTableView>

namespace qvn {

// While this is empty, PreguntarIAGrid returns without exporting and the menu entry shows a notice
// instead.
TPreguntarIAEvent OnPreguntarIA;

namespace {

// Created by the first grid that adds its menu entries and kept from then on, so
// QVNDBGridPopupHandler() gives null before that.
std::unique_ptr<TQVNDBGridPopupHandler> manejadorMenu;

// The platform's filter text ("Description|Pattern|...") as the desktop dialog's list.
QStringList FiltrosDialogo(const QString &filtro)
{
    const QStringList partes = filtro.split(u'|');
    QStringList filtros;
    // Descriptions sit at the even positions: "A|*.a|B|*.b" splits into four parts and gives "A"
    // and "B".
    for (qsizetype i = 0; i < partes.size(); i += 2)
        filtros.append(partes[i]);
    return filtros;
}

bool DialogoGuardarEscritorio(const QString &titulo, const QString &filtro, QString &nombre, int &indiceFiltro)
{
    const QStringList filtros = FiltrosDialogo(filtro);
    // indiceFiltro counts from 1, so 1 picks the first filter. An index outside the list gives an
    // empty text, and the dialog then gets no preselected filter.
    QString elegido = filtros.value(indiceFiltro - 1);
    const QString fichero =
        QFileDialog::getSaveFileName(QApplication::activeWindow(), titulo, nombre, filtros.join(QStringLiteral(";;")),
                                     &elegido, QFileDialog::DontConfirmOverwrite);
    // A cancelled dialog leaves nombre and indiceFiltro as the caller passed them.
    if (fichero.isEmpty())
        return false;
    nombre = fichero;
    // Back to counting from 1; a filter that is not in the list gives -1 + 1 = 0.
    indiceFiltro = int(filtros.indexOf(elegido)) + 1;
    return true;
}

// The hourglass while the export works; dialogs and questions show the normal cursor.
class TCursorEspera
{
public:
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
    TCursorEspera(const TCursorEspera &) = delete;
    TCursorEspera &operator=(const TCursorEspera &) = delete;

    // Qt keeps override cursors on a stack: the arrow goes over the hourglass while f runs, and
    // the local object's destructor takes it off again, also when f throws. Each push needs its
    // own restore, or the hourglass would not come back.
    template <class F> static auto ConCursorNormal(F &&f)
    {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
        struct Restaurar
        {
            ~Restaurar() { QApplication::restoreOverrideCursor(); }
        } restaurar;
        return f();
    }
};

// The grid that opened the menu of a clicked entry.
TQVNDBGrid *GridDelMenu(TComponent *Sender)
{
    // Null at any step (not a menu item, no parent menu, or a menu opened from something other
    // than a TQVNDBGrid) ends in a null grid, which the click handlers ignore.
    auto *opcion = dynamic_cast<TMenuItem *>(Sender);
    TPopupMenu *menu = opcion ? opcion->GetParentMenu() : nullptr;
    return menu ? dynamic_cast<TQVNDBGrid *>(menu->PopupComponent()) : nullptr;
}

} // namespace

// Returns a reference to the one shared function, so assigning to it replaces the dialog for every
// grid. An empty function makes the export see a cancelled dialog.
TDialogoGuardarExportacion &DialogoGuardarExportacion()
{
    static TDialogoGuardarExportacion dialogo = DialogoGuardarEscritorio;
    return dialogo;
}

TQVNDBGridPopupHandler *QVNDBGridPopupHandler()
{
    return manejadorMenu.get();
}

const TMetaClass &TQVNDBGrid::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TQVNDBGrid"), &TDBGrid::StaticMetaClass())
            .Property(QStringLiteral("CustomRowHeight"), &TQVNDBGrid::CustomRowHeight, &TQVNDBGrid::SetCustomRowHeight)
            .Property(QStringLiteral("UseCustomRowHeight"), &TQVNDBGrid::UseCustomRowHeight,
                      &TQVNDBGrid::SetUseCustomRowHeight);
    return meta;
}

const TMetaClass &TQVNDBGridPopupHandler::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TQVNDBGridPopupHandler"), &TComponent::StaticMetaClass())
            .Method(QStringLiteral("ExportarAExcelMenuClick"), &TQVNDBGridPopupHandler::ExportarAExcelMenuClick)
            .Method(QStringLiteral("PreguntarIAMenuClick"), &TQVNDBGridPopupHandler::PreguntarIAMenuClick);
    return meta;
}

TQVNDBGrid::TQVNDBGrid(TComponent *AOwner, QWidget *AParent) : TDBGrid(AOwner, AParent)
{}

TQVNDBGrid::~TQVNDBGrid()
{
    // The source is released only if it still points to this grid; another grid may have taken it
    // over since. The base getter is called because the one of this class also realigns the column
    // titles.
    if (auto *fuente = dynamic_cast<TQVNDataSource *>(TDBGrid::DataSource()); fuente && fuente->MyGrid() == this)
        fuente->SetMyGrid(nullptr);
}

TQVNTable *TQVNDBGrid::Tabla() const
{
    return dynamic_cast<TQVNTable *>(DataSet());
}

void TQVNDBGrid::Loaded()
{
    TDBGrid::Loaded();
    // The previous handler must be saved before the next line replaces it; read afterwards it
    // would be TeclaAbajo itself, which would then call itself without end.
    FOldKeyDownEvent = OnKeyDown();
    SetOnKeyDown([this](TComponent *Sender, Word &Key, TShiftState Shift) { TeclaAbajo(Sender, Key, Shift); });
    if (FUseCustomRowHeight)
        ApplyRowHeight();
    AnadirOpcionesMenu();
}

void TQVNDBGrid::AnadirOpcionesMenu()
{
    // Noted before a menu is created, because only a menu that was already there can need the
    // separator below.
    const bool teniaMenu = PopupMenu() != nullptr;
    if (!teniaMenu)
        SetPopupMenu(new TPopupMenu(Owner() ? Owner() : this));
    if (!manejadorMenu)
        manejadorMenu = std::make_unique<TQVNDBGridPopupHandler>();
    TPopupMenu *menu = PopupMenu();
    auto opcion = [menu](const QString &titulo, void (TQVNDBGridPopupHandler::*click)(TComponent *)) {
        auto *item = new TMenuItem(menu);
        item->SetCaption(titulo);
        item->SetOnClick([click](TComponent *Sender) { (manejadorMenu.get()->*click)(Sender); });
        return item;
    };
    menu->Insert(0, opcion(QStringLiteral("Exportar a Excel"), &TQVNDBGridPopupHandler::ExportarAExcelMenuClick));
    menu->Insert(1, opcion(QStringLiteral("Preguntar a la IA"), &TQVNDBGridPopupHandler::PreguntarIAMenuClick));
    // With three entries of its own, a menu ends up as the two new ones, the separator and the
    // three. An existing but empty menu has a count of 2 here and gets no separator.
    if (teniaMenu && menu->Count() > 2) {
        auto *separador = new TMenuItem(menu);
        separador->SetCaption(QStringLiteral("-"));
        menu->Insert(2, separador);
    }
}

void TQVNDBGrid::TeclaAbajo(TComponent *Sender, Word &Key, TShiftState Shift)
{
    // Ctrl must be the only modifier, so Ctrl+Shift+End does not move the table. The saved handler
    // gets the key in either case.
    if (TQVNTable *tabla = Tabla(); tabla && Shift == TShiftState(ssCtrl)) {
        if (Key == vk::VK_END)
            tabla->Last();
        else if (Key == vk::VK_HOME)
            tabla->First();
    }
    if (FOldKeyDownEvent)
        FOldKeyDownEvent(Sender, Key, Shift);
}

void TQVNDBGrid::WMKeyDown(Word &Key, TShiftState Shift)
{
    TQVNTable *tabla = Tabla();
    if (!tabla || !tabla->Active()) {
        TDBGrid::WMKeyDown(Key, Shift);
        return;
    }
    // The platform dataset's own moves stay inside the loaded block.
    TDataSet &bloque = *tabla;
    switch (Key) {
    // The first step stays in the loaded block; only when it runs into the block's start is the
    // table itself asked for earlier rows. The base grid then does its own paging. VK_NEXT mirrors
    // this at the end.
    case vk::VK_PRIOR:
        bloque.Prior();
        if (bloque.Bof())
            tabla->Prior();
        TDBGrid::WMKeyDown(Key, Shift);
        break;
    case vk::VK_NEXT:
        bloque.Next();
        if (bloque.Eof())
            tabla->Next();
        TDBGrid::WMKeyDown(Key, Shift);
        break;
    case vk::VK_UP: {
        // The state is read before moving because the move can end the insert. In that case the
        // extra step back is undone with Next, unless the start was reached.
        const TDataSetState estado = tabla->State();
        tabla->Prior();
        if (!tabla->Bof()) {
            if (estado == TDataSetState::dsInsert)
                tabla->Next();
        } else {
            TDBGrid::WMKeyDown(Key, Shift);
        }
        break;
    }
    case vk::VK_DOWN:
        // A new row with nothing typed in it swallows the key, so pressing Down repeatedly does
        // not leave it.
        if (tabla->State() == TDataSetState::dsInsert && !tabla->Modified())
            break;
        tabla->Next();
        if (tabla->Eof())
            TDBGrid::WMKeyDown(Key, Shift);
        break;
    default:
        TDBGrid::WMKeyDown(Key, Shift);
        break;
    }
}

void TQVNDBGrid::WMVScroll(TScrollCode Code, int Pos)
{
    TQVNTable *tabla = Tabla();
    if (!tabla || !tabla->Active()) {
        TDBGrid::WMVScroll(Code, Pos);
        return;
    }
    switch (Code) {
    case TScrollCode::scLineUp:
        tabla->Prior();
        break;
    case TScrollCode::scLineDown:
        tabla->Next();
        break;
    case TScrollCode::scPageUp:
        TDBGrid::WMVScroll(Code, Pos);
        tabla->Prior();
        break;
    case TScrollCode::scPageDown:
        TDBGrid::WMVScroll(Code, Pos);
        tabla->Next();
        break;
    case TScrollCode::scPosition: {
        int minimo = 0, maximo = 0;
        GetScrollRange(minimo, maximo);
        const double p = Pos;
        // Dropping the thumb near an end jumps to that end of the table. With a range of 0 to 100,
        // 71 goes to the last row, 10 to the first, and 50 is left to the base grid. Short ranges
        // have few positions, so the end zone starts earlier: with a maximum of 15, anything above
        // 9; with 8, anything above 4.
        if (p > 0.7 * maximo || (maximo < 20 && p > 0.6 * maximo) || (maximo < 10 && p > 0.5 * maximo))
            tabla->Last();
        else if (p <= std::max(double(minimo), 0.1 * maximo))
            tabla->First();
        else
            TDBGrid::WMVScroll(Code, Pos);
        break;
    }
    case TScrollCode::scTrack:
    case TScrollCode::scTop:
    case TScrollCode::scBottom:
    case TScrollCode::scEndScroll:
        TDBGrid::WMVScroll(Code, Pos);
        break;
    }
    // The base grid may have placed the thumb by its own rows, so it is set again after every
    // scroll code.
    UpdateScrollBar();
}

void TQVNDBGrid::AppendRow()
{
    if (TQVNTable *tabla = Tabla())
        tabla->Append();
    else
        TDBGrid::AppendRow();
}

void TQVNDBGrid::UpdateScrollBar()
{
    TDBGrid::UpdateScrollBar();
    SetScrollPosicion();
}

void TQVNDBGrid::SetScrollPosicion()
{
    TQVNTable *tabla = Tabla();
    if (!tabla || !tabla->Active())
        return;
    int minimo = 0, maximo = 0;
    GetScrollRange(minimo, maximo);
    // The thumb has just three places: start, end, or the middle for any other row, so 0 to 9
    // shows 4. When the table is at both ends at once, the start wins.
    SetScrollPos(tabla->Bof() ? minimo : tabla->Eof() ? maximo : maximo / 2);
}

TDataSource *TQVNDBGrid::DataSource() const
{
    // Reading the source also copies each column's alignment to its title while column lines are
    // off. Code in this class that only needs the pointer calls the base getter.
    if (!(Options() & dgColLines)) {
        const TDBGridColumns &columnas = Columns();
        for (int i = 0; i < columnas.Count(); ++i)
            columnas.Items(i)->Title().SetAlignment(columnas.Items(i)->Alignment());
    }
    return TDBGrid::DataSource();
}

void TQVNDBGrid::SetDataSource(TDataSource *Value)
{
    // The old source must be released before the base setter runs, since afterwards it can no
    // longer be reached from here. Assigning the same source again clears the link and then
    // restores it.
    if (auto *anterior = dynamic_cast<TQVNDataSource *>(TDBGrid::DataSource()))
        anterior->SetMyGrid(nullptr);
    TDBGrid::SetDataSource(Value);
    if (auto *nueva = dynamic_cast<TQVNDataSource *>(Value))
        nueva->SetMyGrid(this);
}

void TQVNDBGrid::SetOptions(TDBGridOptions Value)
{
    const bool eraMultiple = Options() & dgMultiSelect;
    TDBGrid::SetOptions(Value);
    TQVNTable *tabla = Tabla();
    // Only switching multi-select on over an active table goes further; switching it off, or
    // setting it again, does not reopen anything.
    if (!tabla || !tabla->Active() || eraMultiple || !(Value & dgMultiSelect))
        return;
    // A multi-select grid reads its table whole: reopen it on the same row.
    const QString marca = tabla->BookMark();
    std::vector<bool> visibles;
    for (int i = 0; i < Columns().Count(); ++i)
        visibles.push_back(Columns().Items(i)->Visible());
    tabla->Close();
    tabla->Open();
    // Visibility is put back by position, up to the smaller of the two column counts, in case
    // reopening changes the columns. The bookmark was taken before closing and is applied last.
    for (int i = 0; i < Columns().Count() && size_t(i) < visibles.size(); ++i)
        Columns().Items(i)->SetVisible(visibles[size_t(i)]);
    tabla->SetBookMark(marca);
}

void TQVNDBGrid::SetCustomRowHeight(int Value)
{
    // Heights under 9 are ignored and the previous one stays. A valid height is stored even while
    // custom heights are off, and is used once they are switched on.
    if (Value == FCustomRowHeight || Value < 9)
        return;
    FCustomRowHeight = Value;
    if (FUseCustomRowHeight)
        ApplyRowHeight();
}

void TQVNDBGrid::SetUseCustomRowHeight(bool Value)
{
    if (Value == FUseCustomRowHeight)
        return;
    FUseCustomRowHeight = Value;
    ApplyRowHeight();
}

void TQVNDBGrid::ApplyRowHeight()
{
    if (FUseCustomRowHeight) {
        SetDefaultRowHeight(FCustomRowHeight);
        for (int fila = 0; fila < View()->model()->rowCount(); ++fila)
            SetRowHeights(fila, FCustomRowHeight);
    } else {
        // Without a custom height a row takes the font's height plus 4 pixels: a 16-pixel font
        // gives 20.
        SetDefaultRowHeight(fontMetrics().height() + 4);
    }
    update();
}

bool TQVNDBGrid::ExportarAExcel(const QString &NombreFichero, const QString &Opciones)
{
    std::vector<TColumnaExportacion> columnas;
    for (int i = 0; i < Columns().Count(); ++i) {
        const TColumn *columna = Columns().Items(i);
        // Hidden columns are passed too, marked as such, and a column without a field goes with an
        // empty field name.
        columnas.push_back({columna->Field() ? columna->FieldName() : QString(), columna->Title().Caption(),
                            columna->Width(), columna->Visible()});
    }
    TDialogosExportacion dialogos;
    dialogos.GuardarComo = [](const QString &titulo, const QString &filtro, QString &nombre, int &indice) {
        const TDialogoGuardarExportacion &dialogo = DialogoGuardarExportacion();
        return dialogo && TCursorEspera::ConCursorNormal([&] { return dialogo(titulo, filtro, nombre, indice); });
    };
    dialogos.Preguntar = [](const QString &pregunta) {
        return TCursorEspera::ConCursorNormal([&] {
            QString respuesta;
            MensajeConfirmacion(pregunta, QStringLiteral("NO"), respuesta);
            // Only the exact answer "SI" counts as yes; an answer left empty is a no.
            return respuesta == QLatin1String("SI");
        });
    };
    dialogos.Avisar = [](const QString &aviso) { TCursorEspera::ConCursorNormal([&] { MensajeAviso(aviso); }); };
    dialogos.Abrir = [](const QString &fichero) { OpenLocalFile(fichero); };
    // Lives until the export returns, so the hourglass covers all of it and the callbacks above
    // lay the arrow over it.
    TCursorEspera espera;
    return qvn::ExportarAExcel(DataSet(), columnas, Name(), NombreFichero, Opciones, dialogos);
}

void TQVNDBGrid::PreguntarIAGrid()
{
    if (!OnPreguntarIA || !DataSet() || !DataSet()->Active())
        return;
    TTempJobFolder carpeta(QStringLiteral("QVNIA"));
    if (!carpeta.IsValid())
        return;
    // A grid named "Grid1" writes "Grid1_IA.xlsx"; one without a name uses the class name.
    const QString fichero =
        carpeta.File((Name().isEmpty() ? QStringLiteral("TQVNDBGrid") : Name()) + QStringLiteral("_IA.xlsx"));
    if (!ExportarAExcel(fichero, QStringLiteral("SinDialogo")))
        return;
    // The folder and the workbook go when this returns, also when the assistant raises.
    QString respuesta;
    OnPreguntarIA(fichero, QStringLiteral("Origen:TQVNDBGrid"), respuesta);
}

void TQVNDBGridPopupHandler::ExportarAExcelMenuClick(TComponent *Sender)
{
    // Empty name and options, unlike the assistant's export, which fixes the file and passes
    // "SinDialogo".
    if (TQVNDBGrid *grid = GridDelMenu(Sender))
        grid->ExportarAExcel(QString(), QString());
}

void TQVNDBGridPopupHandler::PreguntarIAMenuClick(TComponent *Sender)
{
    TQVNDBGrid *grid = GridDelMenu(Sender);
    if (!grid)
        return;
    // Until start-up connects the assistant the entry says so instead of doing nothing.
    if (!OnPreguntarIA) {
        MensajeAviso(QStringLiteral("El asistente de IA no está disponible en esta instalación."));
        return;
    }
    grid->PreguntarIAGrid();
}

} // namespace qvn
