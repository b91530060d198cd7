// The optional pieces of the master-file window, switched on by the master's
// declaration (TPiezasMaestro): photo, own detail table with the clean-up of
// an abandoned new record, repeated tax identifier, ledger account (on the
// field the master names) and the Key=Value editor of settings memos.
#include "FormMaestro.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ConfiguracionFormularios.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/shell/Temas.h>
#include <platform/base/ApplicationRegistry.h>
#include <platform/base/Exception.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QStyle>
#include <QTimer>

namespace qvn {

namespace {

// Dialog title and filter passed to whichever picture dialog Examinar1Click uses. The filter is
// one "description|patterns" pair with the patterns separated by semicolons; AbrirFotoEscritorio
// relies on that shape when it rewrites the text for Qt.
const QString TituloDialogoFoto = QStringLiteral("Examinar archivos de imagen");
const QString FiltroFoto = QStringLiteral("Archivos de Imagen (*.BMP,*.JPG,*.JPEG,*.PNG)|*.BMP;*.JPG;*.JPEG;*.PNG");

// Files dropped from the desktop on the photo panel reach the form.
class TSoltarFoto : public QObject
{
public:
    TSoltarFoto(TFormMaestro &Form, QObject *Padre) : QObject(Padre), form_(Form) {}

protected:
    bool eventFilter(QObject *, QEvent *Evento) override
    {
        // A drag is accepted only when it carries URLs. The event is consumed either way, so the
        // watched widget's own drag handling does not run for it.
        if (Evento->type() == QEvent::DragEnter) {
            auto *entrada = static_cast<QDragEnterEvent *>(Evento);
            if (entrada->mimeData()->hasUrls())
                entrada->acceptProposedAction();
            return true;
        }
        if (Evento->type() != QEvent::Drop)
            return false;
        auto *soltado = static_cast<QDropEvent *>(Evento);
        QStringList archivos;
        // Only URLs naming local files are kept, as the photo is handed on by file path. A drop of
        // web links alone leaves the list empty, and FotoSoltada returns at once on an empty list.
        for (const QUrl &url : soltado->mimeData()->urls())
            if (url.isLocalFile())
                archivos << url.toLocalFile();
        form_.FotoSoltada(archivos);
        soltado->acceptProposedAction();
        return true;
    }

private:
    TFormMaestro &form_;
};

// The desktop's open dialog, with the filter written as the system writes it.
bool AbrirFotoEscritorio(const QString &Titulo, const QString &Filtro, QString &Archivo)
{
    // Qt wants "description (patterns separated by spaces)". From FiltroFoto the part before the
    // bar is cut at its parenthesis, giving "Archivos de Imagen ", and the part after the bar
    // becomes "*.BMP *.JPG *.JPEG *.PNG", so the result is "Archivos de Imagen (*.BMP *.JPG *.JPEG
    // *.PNG)". Everything after the first bar counts as patterns, so the filter must hold a single
    // pair.
    const QString qt = Filtro.section(QLatin1Char('|'), 0, 0).section(QLatin1Char('('), 0, 0) + QLatin1Char('(') +
                       Filtro.section(QLatin1Char('|'), 1).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QLatin1Char(')');
    Archivo = QFileDialog::getOpenFileName(nullptr, Titulo, QString(), qt);
    // Qt returns an empty name when the user cancels, which is reported here as false.
    return !Archivo.isEmpty();
}

} // namespace

// Alto is the running vertical position on PanelPiezas: each grid is placed at it and then moves
// it down, so the order of the calls below is the order on screen, contacts first, then analysis
// groups, then the detail table. The caller gets back the first free position.
void TFormMaestro::CrearPiezas(int &Alto)
{
    const TPiezasMaestro &p = declaracion_.Piezas;
    // The photo panel is anchored to the page's right side: with an Ancho of 600 it runs from 420
    // to 585. The other photo handlers depend on Foto, which stays unset when the piece is off.
    if (p.Foto) {
        PanelFoto =
            Add<TPanel>(PanelPiezas, QStringLiteral("PanelFoto"), TBounds{declaracion_.Ancho - 180, 10, 165, 165},
                        [](TPanel &panel) { panel.SetBevelOuter(TBevelCut::bvLowered); });
        Foto = Add<TImage>(PanelFoto, QStringLiteral("Foto"), TAlign::alClient,
                           [](TImage &imagen) { imagen.SetStretch(true); });
        MenuFoto = Add<TPopupMenu>(QStringLiteral("MenuFoto"));
        const struct
        {
            const char *nombre, *caption;
            void (TFormMaestro::*click)(TComponent *);
        } items[] = {{"Examinar1", "Examinar...", &TFormMaestro::Examinar1Click},
                     {"N20", "-", nullptr},
                     {"BorrarlaImgen1", "&Borrar la Imágen", &TFormMaestro::BorrarlaImgen1Click}};
        for (const auto &i : items)
            MenuFoto->Add(Add<TMenuItem>(QString::fromUtf8(i.nombre), [&i, this](TMenuItem &m) {
                m.SetCaption(QString::fromUtf8(i.caption));
                // The separator has no handler. The member pointer is copied into the handler
                // because the items array is local and is gone by the time the user clicks.
                if (i.click)
                    m.SetOnClick([this, click = i.click](TComponent *Sender) { (this->*click)(Sender); });
            }));
        Foto->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(Foto, &QWidget::customContextMenuRequested, Foto, [this](const QPoint &punto) {
            const QPoint global = Foto->mapToGlobal(punto);
            MenuFoto->SetPopupComponent(Foto);
            MenuFoto->Popup(global.x(), global.y());
        });
        // Files dropped from the desktop; the panel and its image take them alike.
        auto *soltar = new TSoltarFoto(*this, PanelFoto);
        // The image fills the panel, so a drop over it reaches the image widget and not the panel;
        // both need the filter. The filter object is a child of PanelFoto and is deleted with it.
        for (QWidget *w : {static_cast<QWidget *>(PanelFoto), static_cast<QWidget *>(Foto)}) {
            w->setAcceptDrops(true);
            w->installEventFilter(soltar);
        }
    }
    CrearBotonesPropietario();
    CrearRejillaContactos(Alto);
    CrearRejillaGrupos(Alto);
    // The contact and group tables have no master link. Their rows are chosen by a range that
    // DataSource1DataChange sets again whenever the record or its key changes, so the handler is
    // needed as soon as either table exists.
    if (TablaContacto || GATablas)
        DataSource1->SetOnDataChange(
            [this](TDataSource *Sender, TField *Field) { DataSource1DataChange(Sender, Field); });
    if (!p.TablaDetalle.isEmpty()) {
        // Unlike contacts and groups, this table follows the master by itself, through DataSource1
        // and the key field. CampoDetalle, used for new rows and for deletions, has to hold that
        // same key.
        TablaDetalle = Add<TQVNTable>(QStringLiteral("TablaDetalle"), [&p, this](TQVNTable &t) {
            t.SetDatabaseName(AliasDatabase);
            t.SetTableName(p.TablaDetalle);
            t.SetMasterSource(DataSource1);
            t.SetMasterFields(declaracion_.CampoClave);
        });
        DSDetalle =
            Add<TQVNDataSource>(QStringLiteral("DSDetalle"), [this](TQVNDataSource &d) { d.SetDataSet(TablaDetalle); });
        // With Alto at 200 and a title, the label sits at 200, the grid runs from 220 to 370 and
        // Alto ends at 378. Without a title the grid starts at 200 and Alto ends at 358.
        if (!p.TituloDetalle.isEmpty()) {
            Etiqueta(PanelPiezas, QStringLiteral("Detalle"), TBounds{10, Alto, declaracion_.Ancho - 20, 17},
                     p.TituloDetalle);
            Alto += 20;
        }
        DBGridDetalle = Add<TQVNDBGrid>(PanelPiezas, QStringLiteral("DBGridDetalle"),
                                        TBounds{10, Alto, declaracion_.Ancho - 20, 150},
                                        [this](TQVNDBGrid &g) { g.SetDataSource(DSDetalle); });
        Alto += 158;
        // The rows entered under a new record are this window's own.
        TablaDetalle->SetAfterPost([this](TDataSet *DataSet) {
            // The position is noted after the standard handling, and only while the master itself
            // is still being inserted. LimpiarDetalle(false) later deletes exactly the noted rows;
            // rows posted under a record already stored are not noted and so survive a cancel.
            DataSetAfterPostStandard(DataSet);
            if (Table1->State() == TDataSetState::dsInsert && ModuloDatos)
                detalleInsertado_ << ModuloDatos->PosicionActual(TablaDetalle);
        });
        PrepararLineas();
    }
}

// Turns the detail grid into numbered lines. It uses TablaDetalle and DBGridDetalle, so
// CrearPiezas calls it last, once both exist. A declaration without CampoLinea leaves the grid as
// it was created.
void TFormMaestro::PrepararLineas()
{
    const TPiezasMaestro &p = declaracion_.Piezas;
    if (p.CampoLinea.isEmpty())
        return;
    DBGridDetalle->SetName(p.RejillaLineas);
    DBGridDetalle->SetHint(QStringLiteral("Pulsar FLECHA ABAJO para agregar registros aquí"));
    for (const auto &[campo, titulo] : p.ColumnasLineas) {
        TColumn *columna = DBGridDetalle->Columns().Add();
        columna->SetFieldName(campo);
        columna->Title().SetCaption(titulo);
    }
    // The master's rows are the range the grid shows, so the last is the highest.
    TablaDetalle->SetBeforeInsert([this](TDataSet *DataSet) {
        DataSet->Last();
        siguienteLinea_ =
            DataSet->IsEmpty() ? 1 : DataSet->FieldByName(declaracion_.Piezas.CampoLinea)->AsInteger() + 1;
    });
    TablaDetalle->SetOnNewRecord([this](TDataSet *DataSet) {
        // The cursor goes to the first column so that typing starts there. The master's key and
        // the line number are filled in by code, because the row belongs to the record only
        // through CampoDetalle.
        DBGridDetalle->SetSelectedIndex(0);
        DataSet->FieldByName(declaracion_.Piezas.CampoDetalle)->SetValue(CampoClave()->Value());
        DataSet->FieldByName(declaracion_.Piezas.CampoLinea)->SetAsInteger(siguienteLinea_);
    });
    if (!p.CabeceraYLineas)
        return;
    DBGridDetalle->SetOnKeyDown(
        [this](TComponent *Sender, Word &Key, TShiftState Shift) { DBGridDetalleKeyDown(Sender, Key, Shift); });
    DBGridDetalle->SetOnEnter([this](TComponent *Sender) { DBGridDetalleEnter(Sender); });
    // The layout depends on whether a line is being edited, so it is applied again at each state
    // change of the detail's data source.
    DSDetalle->SetOnStateChange([this](TComponent *) { AplicarDisposicion(); });
}

// Reports an open line only for masters declared as header and lines. For others the answer is
// false even while a detail row is being edited.
bool TFormMaestro::LineaEnEdicion() const
{
    if (!TablaDetalle || !declaracion_.Piezas.CabeceraYLineas)
        return false;
    const TDataSetState estado = TablaDetalle->State();
    return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert;
}

// ---- contact persons, web user, mail and analysis groups ---------------------------------

TPropietarioFicha &PropietarioFicha()
{
    // One instance serves the whole program. The button handlers write the owner's table and key,
    // or the web user's code, into it just before opening the other window, so it must be filled
    // before AbrirVentanaPropietario is called.
    static TPropietarioFicha propietario;
    return propietario;
}

void TFormMaestro::CrearBotonesPropietario()
{
    const TPiezasMaestro &p = declaracion_.Piezas;
    // The owner's buttons sit on the control panel, right of the navigator and
    // of the record menu's button, which the form's configuration puts there.
    int x = PanelNavegador->Left() + PanelNavegador->Width() + 4 + PanelNavegador->Height() + 8;
    // Here x already leaves room for the navigator, a square menu button as wide as the navigator
    // is tall, and the gaps: Left 4, Width 240 and Height 25 give 281. Each button then moves x by
    // its width plus 4, so after one of 150 the next starts at 435.
    const auto boton = [&](const char *Nombre, const QString &Caption, const char *Hint, int Ancho,
                           void (TFormMaestro::*Click)(TComponent *)) {
        auto *b =
            Add<TSpeedButton>(PanelControl, QString::fromUtf8(Nombre), TBounds{x, 4, Ancho, 25}, [&](TSpeedButton &s) {
                s.SetCaption(Caption);
                s.SetHint(QString::fromUtf8(Hint));
                // Click is captured by value, since the handler outlives this call; the outer
                // lambdas may use references because they run while the button is being built.
                s.SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
            });
        x += Ancho + 4;
        return b;
    };
    if (p.Contactos)
        pbUsuario_OtrasPersonasContacto =
            boton("pbUsuario_OtrasPersonasContacto", QStringLiteral("Personas de Contacto"),
                  "Agregar o Modificar Datos de Personas de Contacto", 150,
                  &TFormMaestro::pbUsuario_OtrasPersonasContactoClick);
    if (!p.PrefijoUsuarioWeb.isEmpty())
        pbUsuarios_DatosWeb =
            boton("pbUsuarios_DatosWeb", QStringLiteral("Datos de Usuario Web"),
                  "Agregar o Modificar Datos de Usuario Web", 150, &TFormMaestro::pbUsuarios_DatosWebClick);
    if (p.CorreoElectronico.isEmpty())
        return;
    // Beside the mail address's edit, as tall as it.
    TControl *correo = ControlCampo(p.CorreoElectronico);
    // An edit that reaches the page's edge makes room for the button.
    if (correo && correo->Left() + correo->Width() + 2 + correo->Height() > declaracion_.Ancho - 16)
        correo->SetWidth(correo->Width() - correo->Height() - 2);
    // The button must share the edit's parent, as its position is taken from the edit's Left and
    // Top. With Ancho 600 and an edit at 10, 570 wide and 21 tall, the edit was just cut to 547
    // and the button runs from 559 to 580, the edit's former right edge. If the field has no
    // control, the button goes on the control panel at x.
    QWidget *padre = correo ? correo->Widget()->parentWidget() : PanelControl;
    const TBounds sitio =
        correo ? TBounds{correo->Left() + correo->Width() + 2, correo->Top(), correo->Height(), correo->Height()}
               : TBounds{x, 4, 25, 25};
    pbIrA_AbrirCorreoElectronico =
        Add<TSpeedButton>(padre, QStringLiteral("pbIrA_AbrirCorreoElectronico"), sitio, [this](TSpeedButton &s) {
            s.SetHint(QStringLiteral("Abrir el Correo Electrónico"));
            s.SetGlyph(Glifo(QStyle::SP_FileDialogContentsView));
            s.SetOnClick([this](TComponent *Sender) { pbIrA_AbrirCorreoElectronicoClick(Sender); });
        });
}

namespace {

// A detail grid under the record's fields: its columns by field and title.
TQVNDBGrid *RejillaDetalle(TFormMaestro &Form, const QString &Nombre, TQVNDataSource *Fuente, int &Alto,
                           std::initializer_list<std::pair<const char *, const char *>> Columnas)
{
    // The bounds are built from Alto before the set-up lambda runs, and the lambda then advances
    // it. An Alto of 200 gives a grid from 200 to 300 and leaves 308 for the next one.
    return Form.Add<TQVNDBGrid>(Form.PanelPiezas, Nombre, TBounds{10, Alto, Form.Declaracion().Ancho - 20, 100},
                                [&](TQVNDBGrid &g) {
                                    g.SetDataSource(Fuente);
                                    for (const auto &[campo, titulo] : Columnas) {
                                        TColumn *columna = g.Columns().Add();
                                        columna->SetFieldName(QString::fromUtf8(campo));
                                        columna->Title().SetCaption(QString::fromUtf8(titulo));
                                    }
                                    Alto += 108;
                                });
}

} // namespace

void TFormMaestro::CrearRejillaContactos(int &Alto)
{
    if (!declaracion_.Piezas.Contactos)
        return;
    // Contacts are only shown here: both the table and the grid are read-only, and changes are
    // made in the window opened by pbUsuario_OtrasPersonasContactoClick, after which the tables
    // are refreshed.
    TablaContacto = Add<TQVNTable>(QStringLiteral("TablaContacto"), [](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("CONTACTO"));
        t.SetReadOnly(true);
    });
    DSContacto =
        Add<TQVNDataSource>(QStringLiteral("DSContacto"), [this](TQVNDataSource &d) { d.SetDataSet(TablaContacto); });
    DBGridContacto = RejillaDetalle(*this, QStringLiteral("DBGridContacto"), DSContacto, Alto,
                                    {{"Nombre", "Nombre"}, {"Telefono", "Teléfono"}, {"Cargo", "Cargo/Ocupación"}});
    DBGridContacto->SetReadOnly(true);
    SetDBGridStyleColor(*DBGridContacto, QStringLiteral("ReadOnly"));
}

void TFormMaestro::CrearRejillaGrupos(int &Alto)
{
    if (declaracion_.Piezas.PerfilGrupoAnalisis.isEmpty())
        return;
    GATablas = Add<TQVNTable>(QStringLiteral("GATablas"), [](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("GRANTAB"));
    });
    for (const char *campo : {"NombreTabla", "ClaveTabla", "GrupoAnalisis"})
        new TField(this, GATablas, QString::fromUtf8(campo), TFieldType::ftString, 136);
    // These two are calculated, not stored in GRANTAB. GATablasCalcFields fills them from the
    // row's GrupoAnalisis, so the grid can show the group's category and description beside its
    // code.
    new TField(this, GATablas, QStringLiteral("CategoriaGA"), TFieldType::ftString, 30, TFieldKind::fkCalculated);
    new TField(this, GATablas, QStringLiteral("DescripcionGA"), TFieldType::ftString, 100, TFieldKind::fkCalculated);
    GATablas->SetOnNewRecord([this](TDataSet *DataSet) { GATablasNewRecord(DataSet); });
    GATablas->SetOnCalcFields([this](TDataSet *DataSet) { GATablasCalcFields(DataSet); });
    DSGATablas =
        Add<TQVNDataSource>(QStringLiteral("DSGATablas"), [this](TQVNDataSource &d) { d.SetDataSet(GATablas); });
    DBGridGA =
        RejillaDetalle(*this, QStringLiteral("DBGridGA"), DSGATablas, Alto,
                       {{"GrupoAnalisis", "G.A."}, {"CategoriaGA", "Categoría"}, {"DescripcionGA", "Descripción"}});
    DBGridGA->SetHint(QStringLiteral("Pulsar FLECHA ABAJO para agregar registros aquí"));
    DBGridGA->SetOnDblClick([this](TComponent *Sender) { DBGridGADblClick(Sender); });
}

QString TFormMaestro::TextoClave() const
{
    TField *clave = CampoClave();
    return clave ? clave->AsString() : QString();
}

void TFormMaestro::AbrirVentanaPropietario(const QString &NombreForm, const QString &Titulo)
{
    // The other windows are found by registered name, so this form does not depend on their
    // classes. When the name is not registered the user gets a message and nothing is opened.
    const TFormClass clase = ClaseFormRegistrada(NombreForm);
    if (!clase) {
        MensajeInformacion(QStringLiteral("¡El programa ") + Titulo +
                           QStringLiteral(" no está disponible en esta versión!"));
        return;
    }
    TForm *form = clase(&TApplicationRegistry::Instance());
    if (ModuloDatos)
        ModuloDatos->RegistrarAccesoAPrograma(form->Name(), form->Caption(), QStringLiteral("Create"));
    {
        // The inner block frees the window before the refresh, and also when ShowModal throws. The
        // refresh afterwards lets this form show what was changed in the other window.
        auto liberar = OnScopeExit([form] { form->Free(); });
        form->ShowModal();
    }
    RefrescarTablasForm(this);
}

void TFormMaestro::pbUsuario_OtrasPersonasContactoClick(TComponent *)
{
    // A record not saved yet has no contacts of its own.
    if (Table1->State() == TDataSetState::dsInsert)
        return;
    // The owner is identified by its original table name and the key as text, the same pair
    // DataSource1DataChange uses for the range of the contacts grid. Both sides have to build it
    // alike, or new contacts would not appear here.
    PropietarioFicha().Tabla = NombreTablaOriginal(Table1->TableName());
    PropietarioFicha().Clave = TextoClave();
    const QString titulo = QStringLiteral("Personas de Contacto");
    // The title is also the name under which the user's permission is looked up, so rewording it
    // changes the permission asked for. Without ModuloDatos the window does not open.
    if (ModuloDatos && ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, titulo))
        AbrirVentanaPropietario(QStringLiteral("fGENECONT"), titulo);
}

void TFormMaestro::pbUsuarios_DatosWebClick(TComponent *)
{
    const QString titulo = QStringLiteral("Maestro de Usuarios Web");
    if (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, titulo))
        return;
    // The web user's code is the declared prefix followed directly by the key: prefix "C" and key
    // "0042" would give "C0042".
    PropietarioFicha().CodigoUsuarioWeb = declaracion_.Piezas.PrefijoUsuarioWeb + TextoClave();
    AbrirVentanaPropietario(QStringLiteral("fGENEWUSR"), titulo);
}

void TFormMaestro::pbIrA_AbrirCorreoElectronicoClick(TComponent *)
{
    TField *correo = Table1->FindField(declaracion_.Piezas.CorreoElectronico);
    TModuloDatos::AbrirCorreoElectronico(correo ? correo->AsString() : QString());
}

void TFormMaestro::DataSource1DataChange(TDataSource *, TField *Field)
{
    // A null Field means the whole record changed, as on a scroll. An edit of a single field
    // matters only if it is the key; skipping the rest avoids setting the ranges again on each
    // field change.
    if (Field && Field != CampoClave())
        return;
    const QString tabla = NombreTablaOriginal(Table1->TableName());
    const QString clave = TextoClave();
    // Start and end of the range are equal, so only rows of this table and key remain. Tables not
    // yet open are skipped; ComprobarPiezas calls this handler once they are.
    for (TQVNTable *detalle : {TablaContacto, GATablas})
        if (detalle && detalle->Active())
            detalle->SetRange({tabla, clave}, {tabla, clave});
}

void TFormMaestro::GATablasNewRecord(TDataSet *DataSet)
{
    if (DBGridGA)
        DBGridGA->SetSelectedIndex(0);
    // The new row gets the same table name and key that bound the visible range. With other values
    // it would fall outside the range and not belong to the record on screen.
    DataSet->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(NombreTablaOriginal(Table1->TableName()));
    DataSet->FieldByName(QStringLiteral("ClaveTabla"))->SetAsString(TextoClave());
}

void TFormMaestro::GATablasCalcFields(TDataSet *DataSet)
{
    const QString grupo = DataSet->FieldByName(QStringLiteral("GrupoAnalisis"))->AsString();
    QStringList valores;
    // A row without a group skips the lookup. If nothing is found, value(0) and value(1) return
    // empty text instead of failing, so both columns are simply blank.
    if (!grupo.isEmpty() && ModuloDatos) {
        const QVariant fila = ModuloDatos->MirarRegistroSinTabla(QStringLiteral("GRANALIS"), grupo,
                                                                 QStringLiteral("CategoriaGrupo;Descripcion"));
        valores = fila.toStringList();
    }
    DataSet->FieldByName(QStringLiteral("CategoriaGA"))->SetAsString(valores.value(0));
    DataSet->FieldByName(QStringLiteral("DescripcionGA"))->SetAsString(valores.value(1));
}

void TFormMaestro::DBGridGADblClick(TComponent *)
{
    // The row goes into edit before the column is looked at; if editing is refused, the double
    // click ends quietly. On a column other than GrupoAnalisis the row just stays in edit and no
    // search opens.
    try {
        GATablas->Edit();
    } catch (const std::exception &) {
        return;
    }
    if (!DBGridGA->SelectedField() || DBGridGA->SelectedField()->FieldName() != QLatin1String("GrupoAnalisis"))
        return;
    QVariantList valores;
    const QString filtro =
        ModuloDatos ? ModuloDatos->FiltroGrupoAnalisis(declaracion_.Piezas.PerfilGrupoAnalisis) : QString();
    // The search is narrowed by the filter for the declared profile. The first returned value is
    // the group's code, and a search left without a choice does not touch the field.
    if (BuscarDatoFiltrado(QStringLiteral("GRANALIS"), 1, filtro, valores) && !valores.isEmpty())
        GATablas->FieldByName(QStringLiteral("GrupoAnalisis"))->SetAsString(valores.first().toString());
}

// Exits and lengths bound once the tables are open.
void TFormMaestro::ComprobarPiezas()
{
    const TPiezasMaestro &p = declaracion_.Piezas;
    // The tax identifier check needs an edit named EditCIF on the form; if there is none, nothing
    // is bound.
    if (!p.NombreCIF.isEmpty())
        if (auto *cif = dynamic_cast<TDBEdit *>(FindComponent(QStringLiteral("EditCIF"))))
            cif->SetOnExit([this](TComponent *Sender) { EditCIFExit(Sender); });
    if (!p.CuentaContable.isEmpty())
        if (auto *cuenta = dynamic_cast<TDBEdit *>(ControlCampo(p.CuentaContable))) {
            cuenta->SetOnExit([this](TComponent *Sender) {
                if (!ValidacionWinControl(Sender))
                    static_cast<TDBEdit *>(Sender)->SetFocus();
            });
            // The length limit is set only when the service reports a positive number of digits. A
            // missing service counts as 0 and leaves the edit unlimited.
            const int digitos = ServiciosMaestro().DigitosCuentas ? ServiciosMaestro().DigitosCuentas() : 0;
            if (digitos > 0)
                cuenta->setMaxLength(digitos);
        }
    // The tables may have opened without a data change reaching the handler while they were
    // active, so the ranges are set once here. The null field stands for a change of the whole
    // record.
    DataSource1DataChange(DataSource1, nullptr);
}

// ---- photo -------------------------------------------------------------------

QString TFormMaestro::ClaveFoto() const
{
    // The photo's key is the record's position with bars for semicolons and one closing bar
    // removed: "01;0042;" becomes "01|0042". Reading, storing and deleting a photo all use this
    // form, so changing it would lose the link to photos already stored.
    QString clave = ModuloDatos ? ModuloDatos->PosicionActual(Table1) : QString();
    clave.replace(QLatin1Char(';'), QLatin1Char('|'));
    if (clave.endsWith(QLatin1Char('|')))
        clave.chop(1);
    return clave;
}

void TFormMaestro::Table1AfterScroll(TComponent *)
{
    TablaAfterScroll(Table1);
    if (!Foto)
        return;
    // The old picture is cleared before the new one is asked for, so a record without a photo does
    // not go on showing that of the previous record.
    Foto->SetPicture(QPixmap());
    if (ServiciosMaestro().GetFotoEnBLOBTAB)
        ServiciosMaestro().GetFotoEnBLOBTAB(Table1->TableName(), ClaveFoto(), QStringLiteral("Foto"), Foto);
}

void TFormMaestro::FotoSoltada(const QStringList &Archivos)
{
    // Both dropped files and the file chosen in the dialog end here. Only the first file of a list
    // is used, since a record holds one picture under the name in ClaveFoto.
    if (Archivos.isEmpty() || !ServiciosMaestro().SetFotoEnBLOBTAB)
        return;
    ServiciosMaestro().SetFotoEnBLOBTAB(Table1->TableName(), ClaveFoto(), Foto, Archivos.first());
}

void TFormMaestro::Examinar1Click(TComponent *)
{
    // A registered dialog service takes the place of the desktop dialog. It must keep the same
    // contract: fill in the file and return true, or return false when the user cancels.
    const auto dialogo =
        ServiciosMaestro().DialogoAbrirFoto ? ServiciosMaestro().DialogoAbrirFoto : AbrirFotoEscritorio;
    QString archivo;
    if (dialogo(TituloDialogoFoto, FiltroFoto, archivo))
        FotoSoltada({archivo});
}

void TFormMaestro::BorrarlaImgen1Click(TComponent *)
{
    Foto->SetPicture(QPixmap());
    if (ServiciosMaestro().SetFotoEnBLOBTAB)
        ServiciosMaestro().SetFotoEnBLOBTAB(Table1->TableName(), ClaveFoto(), Foto, QString());
}

// ---- detail rows -----------------------------------------------------------------

// Cancelling a new record removes the detail rows entered for it here, and
// no row another workstation stored under the same key; a deletion removes
// every row of the record.
void TFormMaestro::LimpiarDetalle(bool Todo)
{
    if (!TablaDetalle || !ModuloDatos)
        return;
    // A detail row still being edited is dropped first, so that it cannot be posted after the
    // stored rows are gone.
    if (TablaDetalle->State() == TDataSetState::dsEdit || TablaDetalle->State() == TDataSetState::dsInsert)
        TablaDetalle->Cancel();
    if (Todo) {
        TField *clave = CampoClave();
        // One statement removes the rows by the record's key, whoever entered them. The table and
        // field names come from the declaration and the key travels as a parameter.
        ModuloDatos->Conexion(ConexionDatabase)
            ->Conexion()
            ->Execute(QStringLiteral("DELETE FROM ") + TModuloDatos::NombreTablaReal(declaracion_.Piezas.TablaDetalle) +
                          QStringLiteral(" WHERE ") + declaracion_.Piezas.CampoDetalle + QStringLiteral(" = ?"),
                      {clave ? clave->Value() : QVariant()});
    } else {
        for (const QString &posicion : std::as_const(detalleInsertado_))
            ModuloDatos->EliminarRegistroSinTabla(declaracion_.Piezas.TablaDetalle, posicion);
    }
    // The list belongs to one new record. Emptying it keeps a later cancel from deleting rows by
    // positions noted for an earlier record.
    detalleInsertado_.clear();
}

void TFormMaestro::Table1BeforeCancel(TDataSet *)
{
    // Cancelling forgets the accepted account, so the question is asked again for the next record,
    // and undoes an account created in a post that has not been committed.
    cuentaAceptada_.clear();
    FinalizarCuentaCreada(false);
    // The noted detail rows are removed only for a new record whose code edit does not have the
    // focus. In the remaining cases just the detail row being edited is cancelled and stored rows
    // stay.
    if (Table1->State() == TDataSetState::dsInsert && !(EditCodigo && EditCodigo->hasFocus()))
        LimpiarDetalle(false);
    else if (TablaDetalle && TablaDetalle->State() != TDataSetState::dsBrowse)
        TablaDetalle->Cancel();
}

// ---- repeated tax identifier ---------------------------------------------------------

void TFormMaestro::EditCIFExit(TComponent *Sender)
{
    auto *edit = dynamic_cast<TDBEdit *>(Sender);
    const QString cif = edit ? edit->text().trimmed() : QString();
    TField *clave = CampoClave();
    if (cif.isEmpty() || !clave || !ModuloDatos)
        return;
    bool repetido = false;
    try {
        auto consulta =
            ModuloDatos->Conexion(ConexionDatabase)
                ->Conexion()
                ->Prepare(QStringLiteral("SELECT CIF FROM ") + TModuloDatos::NombreTablaReal(declaracion_.Tabla) +
                          QStringLiteral(" WHERE CIF = ? AND ") + declaracion_.CampoClave + QStringLiteral(" <> ?"));
        // The second parameter excludes the record itself, so an existing record does not report
        // its own identifier. One fetched row is enough to know that it is repeated.
        consulta->Bind(0, cif);
        consulta->Bind(1, clave->Value());
        consulta->Execute();
        repetido = consulta->Next();
    } catch (const sql::SqlError &) {
        // The check is only a warning, so a failed query lets the user leave the edit without a
        // message.
        return;
    }
    if (!repetido)
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¡ Ya existe un ") + declaracion_.Piezas.NombreCIF +
                            QStringLiteral(" con este CIF !. ¿ Quieres continuar de todas maneras ?"),
                        QStringLiteral("NO"), respuesta);
    // Only an explicit "SI" lets the user go on, and then the focus moves to the declared next
    // control. Any other answer brings the focus back to the identifier.
    if (respuesta == u"SI") {
        if (auto *siguiente = dynamic_cast<TControl *>(FindComponent(declaracion_.Piezas.SiguienteCIF)))
            siguiente->SetFocus();
    } else {
        edit->SetFocus();
    }
}

// ---- ledger account ------------------------------------------------------------------

bool TFormMaestro::ValidacionWinControl(TComponent *Sender)
{
    // Returns true when there is no objection. With a null Sender the record's field is checked;
    // with a control, only the account's own edit is checked and others pass. Nothing is checked
    // outside editing or while the user is leaving to cancel.
    const TPiezasMaestro &p = declaracion_.Piezas;
    if (p.CuentaContable.isEmpty() || SaliendoPorCancelar() || !EnEdicion())
        return true;
    auto *edit = dynamic_cast<TDBEdit *>(Sender);
    if (Sender && (!edit || edit != ControlCampo(p.CuentaContable)))
        return true;
    TField *campo = Table1->FindField(p.CuentaContable);
    // The edit's text is the account while the user is still in it.
    const QString cuenta = (edit ? edit->text() : campo ? campo->AsString() : QString()).trimmed();
    if (cuenta.isEmpty() || !ModuloDatos || ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("CUENTA"), cuenta))
        return true;
    if (p.CuentaAusente == TCuentaAusente::Aviso) {
        MensajeAviso(QStringLiteral("¡No existe la cuenta!"));
        return false;
    }
    // The accepted account is remembered so that leaving the edit and then posting asks only once.
    // After "SI" for 4300042, the post goes on without a question; if the user changes it to
    // 4300043, the texts differ and the question returns.
    if (cuentaAceptada_ != cuenta) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("No existe la Cuenta Contable. ¿Desea crearla ahora?"), QStringLiteral("NO"),
                            respuesta);
        if (respuesta != u"SI")
            return false;
        cuentaAceptada_ = cuenta;
    }
    // Leaving the edit only notes the answer: the account is made by the post.
    if (!comprobandoPost_)
        return true;
    cuentaAceptada_.clear();
    const auto valor = [this](const char *Campo) {
        TField *f = Table1->FindField(QString::fromUtf8(Campo));
        return f ? f->AsString() : QString();
    };
    // Values and field names are matched by position, nine of each: Nombre goes to Titulo, the
    // fixed "Haber" to Tipo, and the rest follow in the order of the list. A field the master
    // lacks gives empty text and so keeps the later values in place.
    QStringList valores{valor("Nombre"), QStringLiteral("Haber")};
    for (const char *c : {"Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "Telefono", "CIF"})
        valores << valor(c);
    const QString campos = QStringLiteral("Titulo;Tipo;Direccion;CodigoPostal;Poblacion;Provincia;Pais;Telefono;CIF");
    // The post's unit of work: the record's write joins it, AfterPost commits it.
    if (!transaccionCuenta_)
        transaccionCuenta_ = std::make_unique<TTransaccion>(ConexionServicio(ConexionDatabase));
    // A post that fails in any way undoes the account by the end of the event that posted.
    QTimer::singleShot(0, this, [this] { FinalizarCuentaCreada(false); });
    // The zero timer set above runs when control returns to the event loop. If the transaction has
    // been finished by then, FinalizarCuentaCreada finds nothing to do; otherwise it undoes the
    // account. Setting the timer before the creation also covers a creation that throws.
    const bool creada =
        ServiciosMaestro().MantenerRegistroSinTabla
            ? ServiciosMaestro().MantenerRegistroSinTabla(QStringLiteral("CUENTA"), cuenta, campos,
                                                          valores.join(QLatin1Char(';')), QStringLiteral("Insertar"))
            : ModuloDatos->MantenerRegistroSinTabla(QStringLiteral("CUENTA"), cuenta, campos,
                                                    valores.join(QLatin1Char(';')), QStringLiteral("Insertar"));
    if (!creada)
        FinalizarCuentaCreada(false);
    return creada;
}

void TFormMaestro::FinalizarCuentaCreada(bool Confirmar)
{
    FinalizarTransaccionPost(transaccionCuenta_, Confirmar);
}

void TFormMaestro::FinalizarTransaccionPost(std::unique_ptr<TTransaccion> &Transaccion, bool Confirmar)
{
    // The member is emptied before the transaction is finished, so a second call, from the timer
    // or from a cancel, finds null and returns. The transaction object itself is destroyed when
    // this method ends.
    auto transaccion = std::exchange(Transaccion, nullptr);
    if (!transaccion)
        return;
    // A commit that fails means the record on screen may not be what the database holds, so Table1
    // is refreshed.
    if (!Confirmar)
        transaccion->Deshacer();
    else if (!transaccion->Finalizar())
        TModuloDatos::RefrescarTabla(Table1);
}

// The search of CUENTA; the picked account becomes the field's text.
void TFormMaestro::BuscarCuentaContable()
{
    QVariantList valores;
    if (BuscarDatoFiltrado(QStringLiteral("CUENTA"), 0, QString(), valores) && !valores.isEmpty())
        Table1->FieldByName(declaracion_.Piezas.CuentaContable)->SetText(valores.first().toString());
}

// In the grid the row is edited first; the search only on the account's column.
void TFormMaestro::DobleClickRejilla()
{
    const QString &cuenta = declaracion_.Piezas.CuentaContable;
    if (cuenta.isEmpty())
        return;
    // Edit is called only from browse; a row already being edited or inserted goes straight on.
    // When editing is refused, the double click does nothing more.
    if (Table1->State() == TDataSetState::dsBrowse) {
        try {
            Table1->Edit();
        } catch (const std::exception &) {
            return;
        }
    }
    TField *campo = DBGrid1->SelectedField();
    if (campo && campo->FieldName().compare(cuenta, Qt::CaseInsensitive) == 0)
        BuscarCuentaContable();
}

// ---- settings memos ----------------------------------------------------------------------

void TFormMaestro::BuscarDatosEdit(TComponent *Sender)
{
    // The account's edit opens the account search. Any other sender is compared with the declared
    // settings memos, and the first match opens the editor and ends the method; a control that
    // matches none is ignored.
    if (!declaracion_.Piezas.CuentaContable.isEmpty() && Sender == ControlCampo(declaracion_.Piezas.CuentaContable)) {
        BuscarCuentaContable();
        return;
    }
    for (const TEditorINI &editor : declaracion_.Piezas.EditoresINI) {
        if (Sender != ControlCampo(editor.Campo) || (!ServiciosMaestro().EditarRegistroINI && !ModuloDatos))
            continue;
        try {
            Table1->Edit();
        } catch (const std::exception &) {
            return;
        }
        TField *campo = Table1->FieldByName(editor.Campo);
        // The registered service takes precedence over ModuloDatos, and its result is written as
        // it comes. The two calls order their arguments differently: the service takes the memo's
        // text first, ModuloDatos takes the defaults first.
        if (ServiciosMaestro().EditarRegistroINI) {
            campo->SetAsString(ServiciosMaestro().EditarRegistroINI(campo->AsString(), editor.Defectos, editor.Opciones,
                                                                    QStringLiteral("Campo;Valor"), editor.Campo));
            return;
        }
        // Cancelling the editor leaves the memo as it was.
        const QString editado = ModuloDatos->EditarRegistroINI(editor.Defectos, campo->AsString(), editor.Campo,
                                                               QStringLiteral("Campo;Valor"), editor.Opciones,
                                                               QStringLiteral("Accion=CancelacionEfectiva"));
        if (!editado.startsWith(QLatin1String("Cancelada")))
            campo->SetAsString(editado);
        return;
    }
}

} // namespace qvn
