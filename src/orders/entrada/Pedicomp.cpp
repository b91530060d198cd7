/*
 * Edits the component structure of one order line on a working copy, the temporary table Temporal,
 * shown in a grid. The constructor builds the controls and fields, opens the table and fills it
 * through cargar, from the rows stored for the line or, when there are none, from the structure of
 * the chosen route. Edits pass a check as each column is left. Saving reads the working copy back
 * with Componentes, filter off, and hands the list to the rules in estructuravariable. The flag
 * cargando_ keeps the stock figures from being worked out while rows are loaded.
 */
#include "Pedicomp.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/EstructuraTablas.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/Canvas.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

#include <QApplication>
#include <QGuiApplication>

namespace qvn {

// The constructor reads these to choose what to load, and saving, deleting, reloading and adding
// rows read them again. They must therefore be set before the form is made and stay unchanged
// until it closes.
int NumeroRegistroEstructura = 0;
int LineaRegistroEstructura = 0;
QString CodigoArticuloEstructura;
QString VersionEstructura;

namespace {

namespace ev = estructuravariable;

// Serves both as the pick list of the "Tipo" column and as the list ValidacionDatosOK accepts, so
// a value added here is offered and allowed at once. The comparison is case-sensitive: "pieza" is
// refused.
const QStringList Tipos = {QStringLiteral("Conjunto"), QStringLiteral("Pieza"), QStringLiteral("Desperdicio")};

// Gives the text for the calculated description fields. A blank code returns empty without a
// query, and a code with no row also ends as empty text, because the lookup on the empty row
// yields an empty value.
QString Descripcion(const QString &Codigo)
{
    if (Codigo.trimmed().isEmpty())
        return {};
    return bd::Fila(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"), {Codigo}, bd::SiHayTabla())
        .value(QStringLiteral("Descripcion"))
        .toString();
}

// A blank code counts as not existing, so the column check refuses it in the same way as an
// unknown one.
bool ExisteArticulo(const QString &Codigo)
{
    return !Codigo.trimmed().isEmpty() &&
           !bd::Fila(QStringLiteral("SELECT Codigo FROM ARTICULO WHERE Codigo = ?"), {Codigo}, bd::SiHayTabla())
                .isEmpty();
}

} // namespace

// CodigoRuta keeps the route of the article that contains the component.
const QString TfPEDICOMP::EstructuraTemporal = QStringLiteral(
    "Tabla Temporal\r\n/C/1/Linea/ftSmallint/0/*/\r\n/C/2/CodigoArticulo/ftString/30/\r\n"
    "/C/3/CodigoRuta/ftString/10/\r\n/C/4/CodigoComponente/ftString/30/\r\n/C/5/CodigoRutaComponente/ftString/10/\r\n"
    "/C/6/NuevoComponente/ftString/30/\r\n/C/7/CodigoRutaNuevoComponente/ftString/10/\r\n"
    "/C/8/NuevaCantidad/ftFloat/0/\r\n/C/9/NuevoTipo/ftString/15/\r\n/C/10/NuevaOperacion/ftSmallint/0/\r\n"
    "/C/11/ComponenteVariable/ftString/2/\r\n/C/12/DescuentoManual/ftString/2/\r\n/I/1/<Primary>/Linea");

// The table is a local static, so it is built on the first call and shared by every instance. The
// names are the keys by which the handlers can be found, so they must stay equal to the method
// names.
const TMetaClass &TfPEDICOMP::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfPEDICOMP"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("EditCodigoRutaClick"), &TfPEDICOMP::EditCodigoRutaClick)
                                       .Method(QStringLiteral("pbGrabarClick"), &TfPEDICOMP::pbGrabarClick)
                                       .Method(QStringLiteral("pbRestablecerClick"), &TfPEDICOMP::pbRestablecerClick)
                                       .Method(QStringLiteral("pbEliminarClick"), &TfPEDICOMP::pbEliminarClick)
                                       .Method(QStringLiteral("DBGrid1DblClick"), &TfPEDICOMP::DBGrid1DblClick);
    return meta;
}

// Works in a fixed order: controls first, then the fields and events of Temporal, then the grid
// bound to it, and at the end the opening and the first load. The load relies on the events being
// set by then, since TemporalNewRecord numbers each row it appends.
TfPEDICOMP::TfPEDICOMP(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fPEDICOMP"))
{
    SetCaption(QStringLiteral("Introducción de Estructuras Variables"));
    SetClientSize(900, 420);
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsStayOnTop);
    SetPosition(TPosition::poMainFormCenter);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *cabecera = Add<TPanel>(this, QStringLiteral("PanelRuta"), TAlign::alTop, [](TPanel &p) { p.SetHeight(56); });
    // Names are plain ASCII and go through fromLatin1. Captions may hold accents, as in "Versión",
    // and need fromUtf8 to come out right.
    const auto etiqueta = [&](const char *Nombre, const char *Texto, TBounds Limites) {
        Add<TLabel>(cabecera, QString::fromLatin1(Nombre), Limites,
                    [Texto](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    etiqueta("LabelRuta", "Ruta", TBounds{8, 8, 40, 16});
    EditCodigoRuta = Add<TComboBox>(cabecera, QStringLiteral("EditCodigoRuta"), TBounds{52, 4, 100, 21},
                                    [](TComboBox &c) { c.SetStyle(TComboBoxStyle::csDropDownList); });
    // The activated signal comes only from a choice made by the user, so filling the box and
    // setting its index in this constructor start no load. Picking the route already shown does
    // send it, and so reloads that route's structure.
    QObject::connect(EditCodigoRuta, &QComboBox::activated, EditCodigoRuta,
                     [this](int) { EditCodigoRutaClick(EditCodigoRuta); });
    // The box only displays the text of the chosen route, which mostrarRuta fills in. NoFocus
    // keeps it out of the tab order.
    EditDescripcion = Add<TEdit>(cabecera, QStringLiteral("EditDescripcion"), TBounds{158, 4, 470, 21}, [](TEdit &e) {
        e.SetReadOnly(true);
        e.setFocusPolicy(Qt::NoFocus);
    });
    etiqueta("LabelVersion", "Versión", TBounds{640, 8, 50, 16});
    EditVersion = Add<TEdit>(cabecera, QStringLiteral("EditVersion"), TBounds{694, 4, 200, 21}, [](TEdit &e) {
        e.SetReadOnly(true);
        e.setFocusPolicy(Qt::NoFocus);
    });
    VerComponentesVariables =
        Add<TCheckBox>(cabecera, QStringLiteral("VerComponentesVariables"), TBounds{8, 32, 200, 18}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Ver Componentes Variables"));
            c.SetChecked(true);
            // The same red marks the variable components in the grid, see DBGrid1DrawColumnCell,
            // so this caption works as the legend for it.
            c.setStyleSheet(QStringLiteral("color: %1").arg(ColorMejorado(Qt::red).name()));
        });
    VerComponentesFijos =
        Add<TCheckBox>(cabecera, QStringLiteral("VerComponentesFijos"), TBounds{220, 32, 200, 18}, [](TCheckBox &c) {
            c.SetCaption(QStringLiteral("Ver Componentes Fijos"));
            c.SetChecked(true);
        });
    for (TCheckBox *c : {VerComponentesVariables, VerComponentesFijos})
        c->SetOnClick([this](TComponent *Sender) { VerComponentesClick(Sender); });

    auto *pie = Add<TPanel>(this, QStringLiteral("PanelBotones"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(34); });
    int x = 556;
    // Places the buttons from left to right: each is 80 wide and x moves on by 86, leaving a gap
    // of 6. They start at 556, 642, 728 and 814, so the last one ends at 894 within the client
    // width of 900.
    const auto boton = [&](const char *Nombre, const char *Texto, const char *Ayuda) {
        auto *b = Add<TButton>(pie, QString::fromLatin1(Nombre), TBounds{x, 4, 80, 25}, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetAnchors({akTop, akRight});
        });
        x += 86;
        return b;
    };
    pbGrabar = boton("pbGrabar", "&Grabar", "Grabar los componentes para el Registro/Línea asociado");
    pbCancelar = boton("pbCancelar", "&Cancelar", "");
    // The modal result alone closes the form. No handler is needed, because the edits live in
    // Temporal and nothing has been written for the order line.
    pbCancelar->SetModalResult(mrCancel);
    pbRestablecer = boton("pbRestablecer", "&Restablecer", "Restablecer los valores originales");
    pbEliminar = boton("pbEliminar", "&Eliminar", "Eliminar los componentes asociados al Registro/Línea");
    pbGrabar->SetOnClick([this](TComponent *Sender) { pbGrabarClick(Sender); });
    pbRestablecer->SetOnClick([this](TComponent *Sender) { pbRestablecerClick(Sender); });
    pbEliminar->SetOnClick([this](TComponent *Sender) { pbEliminarClick(Sender); });

    auto *descripciones =
        Add<TPanel>(this, QStringLiteral("PanelDescripciones"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(30); });

    Temporal = Add<TQVNTable>(QStringLiteral("Temporal"));
    // Persistent fields: the working copy's columns, then the figures and
    // descriptions worked out for each row shown.
    for (const QString &linea : EstructuraTemporal.split(QStringLiteral("\r\n"))) {
        // The fields come from the same text that defines the table, so the two cannot drift
        // apart. In "/C/4/CodigoComponente/ftString/30/" part 1 is "C", part 3 the name, part 4
        // the type and part 5 the size. The title and the "/I/" index line have no "C" there and
        // are skipped.
        const QStringList campo = CamposLineaEstructura(linea);
        if (campo.value(1) == u"C")
            new TField(this, Temporal, campo.value(3), TipoCampoDeNombre(campo.value(4)), campo.value(5).toInt());
    }
    // Calculated fields have no column in the temporary table. TemporalCalcFields gives them their
    // values, and they are never saved with the components.
    for (const char *nombre : {"DescripcionArticulo", "DescripcionComponente", "DescripcionNuevoComponente"})
        new TField(this, Temporal, QString::fromLatin1(nombre), TFieldType::ftString, 40, TFieldKind::fkCalculated);
    for (const char *nombre : {"StockExistencias", "ReservadoFabricacion", "CantidadPendienteRecibir"})
        (new TField(this, Temporal, QString::fromLatin1(nombre), TFieldType::ftFloat, 0, TFieldKind::fkCalculated))
            ->SetDisplayFormat(QStringLiteral("#,###.##"));
    Temporal->FieldByName(QStringLiteral("NuevaCantidad"))->SetDisplayFormat(QStringLiteral("#,###.##"));
    // The containing article and the replaced component change only through the search.
    for (const char *campo : {"CodigoArticulo", "CodigoComponente", "CodigoRutaComponente"})
        Temporal->FieldByName(QString::fromLatin1(campo))->SetOnSetText([](TField *, const QString &) {});
    Temporal->SetOnNewRecord([this](TDataSet *DataSet) { TemporalNewRecord(DataSet); });
    Temporal->SetOnCalcFields([this](TDataSet *DataSet) { TemporalCalcFields(DataSet); });
    // Abort stops the deletion without an error box of its own, so the row stays. A component is
    // dropped by giving it quantity zero, which keeps a row that says so.
    Temporal->SetBeforeDelete([](TDataSet *) {
        MensajeInformacion(QStringLiteral("Para eliminar un componente, asigne cero a la cantidad."));
        Abort();
    });
    // Hides a row only when its kind is switched off: "SI" follows the first box and "NO" the
    // second. A row holding neither value is shown whatever the boxes say.
    Temporal->SetOnFilterRecord([this](TDataSet *DataSet, bool &Accept) {
        const bool variable = DataSet->FieldByName(QStringLiteral("ComponenteVariable"))->AsString() == u"SI";
        const bool fijo = DataSet->FieldByName(QStringLiteral("ComponenteVariable"))->AsString() == u"NO";
        if ((variable && !VerComponentesVariables->Checked()) || (fijo && !VerComponentesFijos->Checked()))
            Accept = false;
    });
    DSTemporal = Add<TQVNDataSource>(QStringLiteral("DSTemporal"), [this](TQVNDataSource &d) {
        d.SetDataSet(Temporal);
        // Typing in a grid cell puts the row into edit state by itself, and that is the state
        // editando tests for.
        d.SetAutoEdit(true);
    });

    int xd = 8;
    // Adds a label and a read-only box bound to a calculated field, then moves xd on by 296. The
    // pairs start at 8, 304 and 600, and the last box ends at 600 + 86 + 196 = 882.
    const auto descripcion = [&](const char *Nombre, const char *Titulo, const char *Campo) {
        Add<TLabel>(descripciones, QStringLiteral("Label") + QString::fromLatin1(Nombre), TBounds{xd, 8, 84, 16},
                    [Titulo](TLabel &l) { l.SetCaption(QString::fromUtf8(Titulo)); });
        auto *e = Add<TDBEdit>(descripciones, QString::fromLatin1(Nombre), TBounds{xd + 86, 4, 196, 21},
                               [this, Campo](TDBEdit &e) {
                                   e.SetDataSource(DSTemporal);
                                   e.SetDataField(QString::fromLatin1(Campo));
                                   e.SetReadOnly(true);
                                   e.setFocusPolicy(Qt::NoFocus);
                               });
        xd += 296;
        return e;
    };
    EditDescripcionArticulo = descripcion("EditDescripcionArticulo", "Artículo", "DescripcionArticulo");
    EditDescripcionComponente = descripcion("EditDescripcionComponente", "Componente", "DescripcionComponente");
    EditDescripcionNuevoComponente =
        descripcion("EditDescripcionNuevoComponente", "Nuevo C.", "DescripcionNuevoComponente");

    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        g.SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                     dgAlwaysShowSelection);
    });
    // The order of this list matters: the pick lists below are attached by position, not by field
    // name.
    for (const auto &[campo, titulo, ancho] :
         QList<std::tuple<const char *, const char *, int>>{{"CodigoArticulo", "Artículo", 100},
                                                            {"CodigoComponente", "Componente", 100},
                                                            {"CodigoRutaComponente", "C.Ruta", 50},
                                                            {"NuevoComponente", "Nuevo Componente", 110},
                                                            {"CodigoRutaNuevoComponente", "Nueva Ruta", 70},
                                                            {"NuevaCantidad", "Cantidad", 70},
                                                            {"NuevoTipo", "Tipo", 80},
                                                            {"NuevaOperacion", "Operación", 64},
                                                            {"StockExistencias", "Stock", 60},
                                                            {"ReservadoFabricacion", "Res.Fabric", 64},
                                                            {"CantidadPendienteRecibir", "Pte.Recibir", 64},
                                                            {"DescuentoManual", "Dto.Manual", 64}}) {
        TColumn *c = DBGrid1->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(ancho);
    }
    AnchoMinimoTitulos(DBGrid1);
    // Counting from zero, column 6 is NuevoTipo and column 11 is DescuentoManual. Inserting or
    // moving a column above means changing these two numbers as well.
    DBGrid1->Columns().Items(6)->SetPickList(Tipos);
    DBGrid1->Columns().Items(11)->SetPickList({QStringLiteral("NO"), QStringLiteral("SI")});
    DBGrid1->SetDataSource(DSTemporal);
    DBGrid1->SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
    // Abort breaks off the column change, so the user stays in the cell whose value was refused.
    DBGrid1->SetOnColExit([this](TComponent *Sender) {
        if (!ValidacionDatosOK(Sender))
            Abort();
    });
    DBGrid1->SetOnDrawColumnCell([this](TComponent *, const QRect &Rect, int DataCol, TColumn *Column,
                                        TGridDrawState State) { DBGrid1DrawColumnCell(Rect, DataCol, Column, State); });

    SetOnActivate([this](TComponent *) { update(); });
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) {
        ServiciosFormularios().FormKeyDownStandard(*this, Key, Shift);
    });
    SetOnKeyPress([this](TComponent *, QChar &Key) { ServiciosFormularios().FormKeyPressStandard(*this, Key); });

    // Opening: the article's routes, the line's stored rows or the structure
    // of its default route.
    AbrirTablasForm(this);
    ServiciosFormularios().ConfigurarForm(*this, {});
    // Must come before the loads below, which append to this table. The rows are then kept in
    // order of Linea, which is also the order in which Componentes returns them.
    AperturaTablaTemporalProcesoOK(*Temporal, EstructuraTemporal, SesionAplicacion.CodigoUsuario);
    Temporal->SetIndexFieldNames(QStringLiteral("Linea"));
    // The combo box gets its items in the order of rutas_, so its current index is also an index
    // into that list. mostrarRuta depends on this; sorting or filtering one without the other
    // would show the wrong description and version.
    rutas_ = ev::RutasArticulo(CodigoArticuloEstructura);
    for (const ev::TRuta &r : std::as_const(rutas_))
        EditCodigoRuta->addItem(r.CodigoRuta, r.CodigoRuta);
    // Read here to decide which source to load from and which route to select.
    // CargarComponentesPedido then fetches the rows again for the working copy.
    const QList<ev::TComponente> guardados = ev::ComponentesPedido(NumeroRegistroEstructura, LineaRegistroEstructura);
    if (guardados.isEmpty()) {
        // The route has to be selected before CargarEstructuraArticulo runs, because that method
        // asks RutaElegida which structure to read.
        EditCodigoRuta->SetItemIndex(ev::RutaPorDefecto(rutas_));
        // Without stored rows there is nothing to remove for this line.
        pbEliminar->SetEnabled(false);
        // Green says the rows are the route's own, not yet the line's.
        QPalette paleta = DBGrid1->palette();
        paleta.setColor(QPalette::Text, ColorMejorado(QColor(0x00, 0x80, 0x00)));
        DBGrid1->setPalette(paleta);
        CargarEstructuraArticulo();
    } else {
        // Rows can belong to a sub-assembly and carry its route, so the first row is only the
        // fallback. The first row whose article is the line's own decides: with rows (B, route 2)
        // and (A, route 1) for article A, route 1 is selected.
        QString ruta = guardados.first().CodigoRuta;
        for (const ev::TComponente &c : guardados)
            if (c.CodigoArticulo.compare(CodigoArticuloEstructura, Qt::CaseInsensitive) == 0) {
                ruta = c.CodigoRuta;
                break;
            }
        // findData gives -1 when the stored route is not among the article's routes. Nothing is
        // then selected, and mostrarRuta leaves description and version blank.
        EditCodigoRuta->SetItemIndex(EditCodigoRuta->findData(ruta));
        pbEliminar->SetEnabled(true);
        CargarComponentesPedido();
    }
    mostrarRuta();
    // Switched on after the first load; from here on the two check boxes decide which rows the
    // grid shows.
    Temporal->SetFiltered(true);
}

TfPEDICOMP::~TfPEDICOMP()
{
    // An exception that left a destructor would end the program, so a failure to close the table
    // is swallowed here.
    try {
        Temporal->Close();
    } catch (const std::exception &) {
        // The table stays for the next form, which empties it.
    }
}

// True both for a changed row and for a new one not yet posted. Saving and deleting refuse to run
// in this state, while reloading and changing the view cancel the pending row.
bool TfPEDICOMP::editando() const
{
    return Temporal->State() == TDataSetState::dsEdit || Temporal->State() == TDataSetState::dsInsert;
}

// Reads the code stored as the item's data. With no item selected the result is an empty string,
// not an error.
QString TfPEDICOMP::RutaElegida() const
{
    return EditCodigoRuta->currentIndex() < 0 ? QString() : EditCodigoRuta->currentData().toString();
}

// Only refreshes the two boxes in the header. An index outside rutas_ would give a default route
// and so empty texts.
void TfPEDICOMP::mostrarRuta()
{
    const int i = EditCodigoRuta->currentIndex();
    EditDescripcion->SetText(i < 0 ? QString() : rutas_.value(i).Descripcion);
    EditVersion->SetText(i < 0 ? QString() : rutas_.value(i).Version);
}

// Replaces the whole working copy with the given list. Both loaders go through here, so a pending
// edit and all posted changes are lost on every load, while the rows stored for the line are not
// touched.
void TfPEDICOMP::cargar(const QList<estructuravariable::TComponente> &Componentes)
{
    // The pending row has to be given up before the table is emptied under it.
    if (editando())
        Temporal->Cancel();
    VaciarTabla(*Temporal);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Temporal->DisableControls();
    // Tells TemporalCalcFields to leave out the stock figures, which would otherwise be worked out
    // again and again while the rows are being filled.
    cargando_ = true;
    // Runs on every way out, an exception included, so the wait cursor and the disabled controls
    // are always undone. The flag is cleared before the controls come back, so calculations set
    // off by the refresh include the stock figures again.
    const auto fin = OnScopeExit([this] {
        cargando_ = false;
        Temporal->EnableControls();
        QGuiApplication::restoreOverrideCursor();
    });
    for (const ev::TComponente &c : Componentes) {
        try {
            // Append fires TemporalNewRecord, which numbers the row and puts in the defaults. The
            // assignments below replace all of those defaults but leave Linea alone, so rows are
            // numbered in the order of the list.
            Temporal->Append();
            const auto poner = [&](const char *Campo, const QVariant &Valor) {
                Temporal->FieldByName(QString::fromLatin1(Campo))->SetValue(Valor);
            };
            poner("CodigoArticulo", c.CodigoArticulo);
            poner("CodigoRuta", c.CodigoRuta);
            poner("CodigoComponente", c.CodigoComponente);
            poner("CodigoRutaComponente", c.CodigoRutaComponente);
            poner("NuevoComponente", c.NuevoComponente);
            poner("CodigoRutaNuevoComponente", c.CodigoRutaNuevoComponente);
            Temporal->FieldByName(QStringLiteral("NuevaCantidad"))->SetAsBCD(c.NuevaCantidad);
            poner("NuevoTipo", c.NuevoTipo);
            poner("NuevaOperacion", c.NuevaOperacion);
            poner("ComponenteVariable", c.ComponenteVariable);
            poner("DescuentoManual", c.DescuentoManual);
            Temporal->Post();
        } catch (const std::exception &) {
            // A row that cannot be kept is left out.
            Temporal->Cancel();
        }
    }
    Temporal->First();
}

// Reads the structure of the route now chosen in the combo box, so a caller that changes the route
// must do so first.
void TfPEDICOMP::CargarEstructuraArticulo()
{
    cargar(ev::EstructuraArticulo(CodigoArticuloEstructura, RutaElegida()));
}

void TfPEDICOMP::CargarComponentesPedido()
{
    cargar(ev::ComponentesPedido(NumeroRegistroEstructura, LineaRegistroEstructura));
}

// Takes the filter off for the walk and puts it back as it was. Saving replaces the line's rows,
// so a row hidden by a check box would otherwise be lost. pbGrabarClick calls this only when no
// row is being edited, so it meets posted rows only. The cursor ends on the first row, not where
// it was.
QList<estructuravariable::TComponente> TfPEDICOMP::Componentes()
{
    QList<ev::TComponente> componentes;
    const bool filtrada = Temporal->Filtered();
    Temporal->DisableControls();
    Temporal->SetFiltered(false);
    const QString ruta = RutaElegida();
    for (Temporal->First(); !Temporal->Eof(); Temporal->Next()) {
        const auto texto = [&](const char *Campo) {
            return Temporal->FieldByName(QString::fromLatin1(Campo))->AsString();
        };
        ev::TComponente c;
        c.CodigoArticulo = texto("CodigoArticulo");
        // The line's own article goes by the route chosen now; a
        // sub-assembly keeps the route its rows were read under.
        c.CodigoRuta =
            c.CodigoArticulo.compare(CodigoArticuloEstructura, Qt::CaseInsensitive) == 0 ? ruta : texto("CodigoRuta");
        c.CodigoComponente = texto("CodigoComponente");
        c.CodigoRutaComponente = texto("CodigoRutaComponente");
        c.NuevoComponente = texto("NuevoComponente");
        c.CodigoRutaNuevoComponente = texto("CodigoRutaNuevoComponente");
        c.NuevaCantidad = Temporal->FieldByName(QStringLiteral("NuevaCantidad"))->AsBCD();
        c.NuevoTipo = texto("NuevoTipo");
        c.NuevaOperacion = Temporal->FieldByName(QStringLiteral("NuevaOperacion"))->AsInteger();
        c.ComponenteVariable = texto("ComponenteVariable");
        c.DescuentoManual = texto("DescuentoManual");
        componentes.append(c);
    }
    Temporal->SetFiltered(filtrada);
    Temporal->First();
    Temporal->EnableControls();
    return componentes;
}

// Choosing a route discards the edits made so far and starts again from that route's structure.
// What is stored for the line changes only on saving.
void TfPEDICOMP::EditCodigoRutaClick(TComponent *)
{
    mostrarRuta();
    CargarEstructuraArticulo();
}

// Goes back to the structure of the chosen route. The rows stored for the line are neither read
// nor changed, so a later cancel still leaves them as they were.
void TfPEDICOMP::pbRestablecerClick(TComponent *)
{
    CargarEstructuraArticulo();
}

// A row still being edited is not part of the posted working copy, so the user has to finish or
// cancel it first.
void TfPEDICOMP::pbGrabarClick(TComponent *)
{
    if (editando()) {
        MensajeAviso(QStringLiteral("¡Debe cancelar la edición previamente!"));
        return;
    }
    // An empty result means success. On an error the form stays open with the working copy intact,
    // so the user can try again.
    if (!ev::GrabarComponentes(NumeroRegistroEstructura, LineaRegistroEstructura, Componentes()).isEmpty()) {
        MensajeAviso(QStringLiteral("¡Error grabando los componentes del pedido!"));
        return;
    }
    SetModalResult(mrOk);
}

// Removes the rows stored for the line at once, without going through the working copy. It closes
// with mrOk, as saving does, so the caller sees both as a change made.
void TfPEDICOMP::pbEliminarClick(TComponent *)
{
    if (editando()) {
        MensajeAviso(QStringLiteral("¡Debe cancelar la edición previamente!"));
        return;
    }
    if (const QString error = ev::EliminarComponentes(NumeroRegistroEstructura, LineaRegistroEstructura);
        !error.isEmpty()) {
        MensajeAviso(error);
        return;
    }
    SetModalResult(mrOk);
}

// Switching the filter off and on again makes the filter handler run over the rows with the new
// state of the boxes. A pending edit is cancelled first, as its row may be about to disappear from
// view.
void TfPEDICOMP::VerComponentesClick(TComponent *)
{
    if (editando())
        Temporal->Cancel();
    Temporal->SetFiltered(false);
    Temporal->SetFiltered(true);
}

// Runs for rows the user adds and for those cargar appends. For the user's rows these values
// stand: the line's own article, the chosen route, and "SI" as variable component, which makes the
// row show in red.
void TfPEDICOMP::TemporalNewRecord(TDataSet *)
{
    // Without the data module the number is the row count plus one, so the fourth row gets 4 when
    // three are there.
    Temporal->FieldByName(QStringLiteral("Linea"))
        ->SetAsInteger(ModuloDatos ? ModuloDatos->ContadorLinea(Temporal, 1, -1, -1) : Temporal->RecordCount() + 1);
    Temporal->FieldByName(QStringLiteral("CodigoArticulo"))->SetAsString(CodigoArticuloEstructura);
    Temporal->FieldByName(QStringLiteral("CodigoRuta"))->SetAsString(RutaElegida());
    Temporal->FieldByName(QStringLiteral("ComponenteVariable"))->SetAsString(QStringLiteral("SI"));
    Temporal->FieldByName(QStringLiteral("DescuentoManual"))->SetAsString(QStringLiteral("NO"));
    Temporal->FieldByName(QStringLiteral("NuevoTipo"))->SetAsString(QStringLiteral("Pieza"));
}

// Fills the calculated fields only. The descriptions are always worked out, but the stock figures
// need MDAlmacen and are skipped during a load.
void TfPEDICOMP::TemporalCalcFields(TDataSet *)
{
    const auto texto = [&](const char *Campo) { return Temporal->FieldByName(QString::fromLatin1(Campo))->AsString(); };
    Temporal->FieldByName(QStringLiteral("DescripcionArticulo"))->SetAsString(Descripcion(texto("CodigoArticulo")));
    Temporal->FieldByName(QStringLiteral("DescripcionComponente"))->SetAsString(Descripcion(texto("CodigoComponente")));
    Temporal->FieldByName(QStringLiteral("DescripcionNuevoComponente"))
        ->SetAsString(Descripcion(texto("NuevoComponente")));
    if (cargando_ || !MDAlmacen)
        return;
    // The figures are those of the component that will really be used: the new one if given,
    // otherwise the original. With component A replaced by B, the stock shown is that of B.
    const QString codigo =
        texto("NuevoComponente").trimmed().isEmpty() ? texto("CodigoComponente") : texto("NuevoComponente");
    Temporal->FieldByName(QStringLiteral("StockExistencias"))->SetAsBCD(MDAlmacen->StockArticulo(codigo));
    Temporal->FieldByName(QStringLiteral("ReservadoFabricacion"))->SetAsBCD(MDAlmacen->ReservadoFabricacion(codigo));
    Temporal->FieldByName(QStringLiteral("CantidadPendienteRecibir"))->SetAsBCD(MDAlmacen->CantidadPteRecibir(codigo));
}

// A double click starts editing the row, whatever the column. On the three article code columns it
// also opens the article search, the way to change fields whose typed text is discarded, since
// SetAsString sets the value directly.
void TfPEDICOMP::DBGrid1DblClick(TComponent *)
{
    const QString campo = DBGrid1->SelectedField() ? DBGrid1->SelectedField()->FieldName() : QString();
    try {
        Temporal->Edit();
    } catch (const std::exception &) {
        return;
    }
    if (campo != u"CodigoArticulo" && campo != u"CodigoComponente" && campo != u"NuevoComponente")
        return;
    // A search left without a choice gives an empty list and so an empty code. The field then
    // keeps its value, and the row stays in edit state.
    const QString codigo = BuscarDato(QStringLiteral("ARTICULO"), 0, {}).toStringList().value(0);
    if (!codigo.isEmpty())
        Temporal->FieldByName(campo)->SetAsString(codigo);
}

// Checks only the column being left, and only while the row is edited. Focus on pbCancelar counts
// as valid, so a wrong value cannot keep the user from cancelling. A type outside Tipos is refused
// without a message; blanks around it are ignored.
bool TfPEDICOMP::ValidacionDatosOK(TComponent *)
{
    if (!editando() || QApplication::focusWidget() == pbCancelar)
        return true;
    const QString campo = DBGrid1->SelectedField() ? DBGrid1->SelectedField()->FieldName() : QString();
    // This is null when no column is selected. Each branch below first matches a field name and
    // only then uses it, so the null is never followed.
    TField *f = Temporal->FindField(campo);
    if (campo == u"CodigoArticulo") {
        QString codigo;
        if (!MDAlmacen || !MDAlmacen->ExisteCodigoArticulo(f->AsString(), codigo)) {
            MensajeAviso(QStringLiteral("¡No existe el Artículo!"));
            return false;
        }
        // Writes back the code that the lookup returned, which takes the place of the text in the
        // field.
        f->SetAsString(codigo);
    } else if (campo == u"CodigoComponente" && !ExisteArticulo(f->AsString())) {
        MensajeAviso(QStringLiteral("¡ No existe el Componente !"));
        return false;
    } else if (campo == u"NuevoComponente" && !ExisteArticulo(f->AsString())) {
        MensajeAviso(QStringLiteral("¡ No existe el Nuevo Componente !"));
        return false;
    } else if (campo == u"NuevoTipo" && !Tipos.contains(f->AsString().trimmed()))
        return false;
    return true;
}

// Sets the font colour for every cell, not just for red ones: the canvas keeps its font between
// cells, so a red row would otherwise colour those drawn after it.
void TfPEDICOMP::DBGrid1DrawColumnCell(const QRect &Rect, int DataCol, TColumn *Column, unsigned State)
{
    const bool variable = Temporal->FieldByName(QStringLiteral("ComponenteVariable"))->AsString() == u"SI";
    DBGrid1->Canvas().Font().SetColor(variable ? ColorMejorado(QColor(0xFF, 0x00, 0x00))
                                               : QApplication::palette().color(QPalette::WindowText));
    DBGrid1->DefaultDrawColumnCell(Rect, DataCol, Column, State);
}

} // namespace qvn
