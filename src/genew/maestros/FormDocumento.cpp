/*
 * Runs a document window: the header in Table1 and, tied to it as detail, the lines in Table2. The
 * constructor puts its own handlers in place of the base form's, and PrepararDocumento finishes
 * the set-up once the rules object and the controls exist. Leaving the key edit settles the
 * number, entering the grid saves the header first, and leaving the grid posts the line. What
 * differs between documents is asked of reglasDocumento_. The currency last read is kept in
 * moneda_, and exit handlers stop a change of focus by raising an abort.
 */
#include "FormDocumento.h"
#include "ProgramaAutorizado.h"

#include "EliminacionLinea.h"
#include <genew/core/EstructuraTablas.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/FuncionesTipos.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/base/Exception.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <platform/ui/VirtualKeys.h>

namespace qvn {

const TMetaClass &TFormDocumento::StaticMetaClass()
{
    // The event names lead to this class's handlers: "AgregarClick" reaches AgregarDocumentoClick,
    // as the button itself does.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TFormDocumento"), &TFormMaestro::StaticMetaClass())
            .Method(QStringLiteral("AgregarClick"), &TFormDocumento::AgregarDocumentoClick)
            .Method(QStringLiteral("pbConformeClick"), &TFormDocumento::pbConformeDocumentoClick)
            .Method(QStringLiteral("pbCancelarClick"), &TFormDocumento::pbCancelarDocumentoClick)
            .Method(QStringLiteral("Eliminar1Click"), &TFormDocumento::EliminarDocumentoClick)
            .Method(QStringLiteral("CampoClaveExit"), &TFormDocumento::CampoClaveDocumentoExit)
            .Method(QStringLiteral("EditCodigoClienteExit"), &TFormDocumento::EditCodigoClienteExit)
            .Method(QStringLiteral("DBGrid1Enter"), &TFormDocumento::DBGrid1Enter)
            .Method(QStringLiteral("DBGrid1Exit"), &TFormDocumento::DBGrid1Exit);
    return meta;
}

TFormDocumento::TFormDocumento(TComponent *AOwner, TDeclaracionMaestro Declaracion, const TDeclaracionLineas &Lineas)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // Button and menu item share one handler, here and for cancelling and deleting, so both ways
    // of giving a command behave alike.
    const auto agregar = [this](TComponent *Sender) { AgregarDocumentoClick(Sender); };
    pbAgregar->SetOnClick(agregar);
    Item(QStringLiteral("Agregar"))->SetOnClick(agregar);
    pbConforme->SetOnClick([this](TComponent *Sender) { pbConformeDocumentoClick(Sender); });
    const auto cancelar = [this](TComponent *Sender) { pbCancelarDocumentoClick(Sender); };
    pbCancelar->SetOnClick(cancelar);
    Item(QStringLiteral("CancelarEdicion1"))->SetOnClick(cancelar);
    const auto eliminar = [this](TComponent *Sender) { EliminarDocumentoClick(Sender); };
    pbEliminar->SetOnClick(eliminar);
    Item(QStringLiteral("Eliminar1"))->SetOnClick(eliminar);
    // The new handler calls the base form's one itself, then shows the totals of the header just
    // reached.
    Table1->SetAfterScroll([this](TDataSet *DataSet) {
        Table1AfterScroll(DataSet);
        MostrarTotales();
    });
    DataSource1->SetOnStateChange([this](TComponent *Sender) {
        DataSource1StateChange(Sender);
        // Set from both tables together, so that a header back in browse does not reset the
        // buttons while a line is still being edited.
        ConfigurarBotonesEdicion(Editando(Table1) || Editando(Table2));
    });

    // The footer's pages under the lines.
    PageControl1->SetAlign(TAlign::alBottom);
    PageControl1->SetHeight(170);
    // Lineas belongs to the caller and is used only by the set-up functions. The handlers stored
    // for later capture just this, and must go on doing so.
    Table2 = Add<TQVNTable>(QStringLiteral("Table2"), [this, &Lineas](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(Lineas.Tabla);
        t.SetMasterSource(DataSource1);
        t.SetMasterFields(Lineas.CampoMaestro);
    });
    // Calculated fields make the fields persistent: the table's columns, as
    // the structure file defines them, come first.
    if (!Lineas.Calculados.isEmpty()) {
        QStringList calculados;
        for (const auto &c : Lineas.Calculados)
            calculados << c.first;
        // Each structure line is split at "/" into name, type and length; a missing length counts
        // as 0.
        for (const QString &linea : LineasEstructura(
                 GetCamposTablaFromArchivoCfg(Lineas.Tabla, QStringLiteral("IncluirTipo,IncluirLongitud")))) {
            const QStringList campo = linea.split(QLatin1Char('/'));
            // A name that is also declared as calculated is skipped, or the table would get two
            // fields of that name.
            if (!calculados.contains(campo.value(0)))
                new TField(this, Table2, campo.value(0), TipoCampoDeNombre(campo.value(1)), campo.value(2).toInt());
        }
        // Calculated texts are given 40 characters; the other types need no size and take 0.
        for (const auto &c : Lineas.Calculados)
            new TField(this, Table2, c.first, c.second, c.second == TFieldType::ftString ? 40 : 0,
                       TFieldKind::fkCalculated);
    }
    DataSource2 = Add<TQVNDataSource>(QStringLiteral("DataSource2"), [this](TQVNDataSource &d) {
        d.SetDataSet(Table2);
        d.SetAutoEdit(true);
    });
    // The same rule as for the header's data source, so it does not matter which of the two tables
    // changes state.
    DataSource2->SetOnStateChange(
        [this](TComponent *) { ConfigurarBotonesEdicion(Editando(Table1) || Editando(Table2)); });
    Table2->SetBeforeInsert([this](TDataSet *DataSet) { Table2BeforeInsert(DataSet); });
    Table2->SetOnNewRecord([this](TDataSet *DataSet) { Table2NewRecord(DataSet); });
    Table2->SetBeforeEdit([this](TDataSet *DataSet) { Table2BeforeEdit(DataSet); });
    Table2->SetAfterCancel([this](TDataSet *DataSet) { Table2AfterCancel(DataSet); });
    Table2->SetBeforePost([this](TDataSet *DataSet) { Table2BeforePost(DataSet); });
    Table2->SetAfterPost([this](TDataSet *DataSet) { Table2AfterPost(DataSet); });
    Table2->SetBeforeDelete([this](TDataSet *DataSet) { Table2BeforeDelete(DataSet); });
    Table2->SetAfterDelete([this](TDataSet *DataSet) { Table2AfterDelete(DataSet); });
    Table2->SetOnCalcFields([this](TDataSet *DataSet) { Table2CalcFields(DataSet); });

    // Takes the room that the footer pages and the totals panel, both aligned to the bottom, leave
    // free.
    PanelLineas = Add<TPanel>(this, QStringLiteral("PanelLineas"), TAlign::alClient);
    // The component is named "DBGrid1", as its handlers are, while the code holds it as
    // DBGridLineas.
    DBGridLineas =
        Add<TQVNDBGrid>(PanelLineas, QStringLiteral("DBGrid1"), TAlign::alClient, [this, &Lineas](TQVNDBGrid &g) {
            g.SetDataSource(DataSource2);
            g.SetOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
                         dgCancelOnExit);
            for (const TDeclaracionLineas::TColumna &c : Lineas.Columnas) {
                TColumn *columna = g.Columns().Add();
                columna->SetFieldName(QString::fromUtf8(c.Campo));
                columna->Title().SetCaption(QString::fromUtf8(c.Titulo));
                columna->SetPickList(c.Valores);
                // A column without a declared width keeps the one the grid gives it.
                if (c.Ancho > 0)
                    columna->SetWidth(c.Ancho);
            }
            // With default drawing off, the contents of the cells are left to
            // DBGrid1DrawColumnCell.
            g.SetDefaultDrawing(false);
            g.SetOnDrawColumnCell(
                [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
                    DBGrid1DrawColumnCell(Sender, Rect, DataCol, Column, State);
                });
            g.SetOnEnter([this](TComponent *Sender) { DBGrid1Enter(Sender); });
            g.SetOnExit([this](TComponent *Sender) { DBGrid1Exit(Sender); });
            g.SetOnColExit([this](TComponent *Sender) { DBGrid1ColExitLinea(Sender); });
            g.SetOnKeyDown(
                [this](TComponent *Sender, Word &Key, TShiftState Shift) { DBGrid1KeyDownLinea(Sender, Key, Shift); });
        });
    P5 = Add<TPanel>(this, QStringLiteral("P5"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(30); });
}

TFormDocumento::~TFormDocumento()
{
    // The controls and data sources outlive this destructor's body. A change of state or a loss of
    // focus during their own destruction would otherwise call methods of a form that is already
    // partly gone.
    DataSource1->SetOnStateChange(nullptr);
    DataSource2->SetOnStateChange(nullptr);
    // EditCodigoCliente may be null, as only EditCliente creates it.
    for (TControl *c : std::initializer_list<TControl *>{EditCodigoCliente, EditCodigo})
        if (c)
            c->SetOnExit(nullptr);
    if (DBGridLineas) {
        DBGridLineas->SetOnExit(nullptr);
        DBGridLineas->SetOnColExit(nullptr);
    }
}

QString TFormDocumento::TextoImporte(const Decimal &Valor)
{
    // The currency the titles read at the header's last change, unless the header now names another.
    const TField *moneda = Table1->FindField(QStringLiteral("CodigoMoneda"));
    // A header without the field counts as currency 0. If the code differs from the one in
    // moneda_, reading it also replaces what is kept there.
    const int codigo = moneda ? moneda->AsInteger() : 0;
    return qvn::TextoImporte(Valor, (codigo == moneda_.Codigo ? moneda_ : LeerMoneda(codigo)).Decimales);
}

const TFormDocumento::TMonedaDocumento &TFormDocumento::LeerMoneda(int CodigoMoneda)
{
    // Reset first, so a code without a row ends with no abbreviation and two decimals. The
    // reference returned is to this shared member, which the next call overwrites.
    moneda_ = {CodigoMoneda, {}, 2};
    // Read again at every change of the header's data, as the currency's row may have changed meanwhile: one bound
    // statement of the company's connection. A failure (a missing table among them) takes the general route, which
    // creates the table, marks the transaction and answers with the error's text.
    try {
        TQVNDatabase *base = ConexionServicio(ConexionDatabase);
        if (const std::shared_ptr<sql::Connection> conexion = base ? base->Conexion() : nullptr) {
            const std::unique_ptr<sql::Statement> consulta =
                conexion->Prepare(QStringLiteral("SELECT Abreviatura, Decimales FROM MONEDA WHERE Codigo = ?"));
            consulta->Bind(0, CodigoMoneda);
            consulta->Execute();
            // Finding no row is a valid answer and returns below; only a missing connection or an
            // exception goes on to the general route. Null decimals leave the 2 set above.
            if (consulta->Next()) {
                moneda_.Abreviatura = consulta->Value(0).toString().trimmed();
                if (const QVariant decimales = consulta->Value(1); !decimales.isNull())
                    moneda_.Decimales = decimales.toInt();
            }
            return moneda_;
        }
    } catch (const std::exception &) {
    }
    // An error's text would land in the abbreviation too; TitulosMoneda drops one that begins with
    // "Error".
    moneda_.Abreviatura = EjecutarSentenciaSQL(QStringLiteral("SELECT Abreviatura FROM MONEDA WHERE Codigo = ") +
                                                   QString::number(CodigoMoneda),
                                               ConexionDatabase, QStringLiteral("Silenciosa"))
                              .trimmed();
    return moneda_;
}

bool TFormDocumento::Editando(const TDataSet *Tabla)
{
    // The key-search state counts as editing along with edit and insert; browsing or a closed
    // table does not.
    const TDataSetState estado = Tabla->State();
    return estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert || estado == TDataSetState::dsSetKey;
}

QString TFormDocumento::CampoSeleccionado() const
{
    const TField *campo = DBGridLineas->SelectedField();
    return campo ? campo->FieldName() : QString();
}

// An empty column name asks the rules for the whole line. With Todas false and no column selected,
// the name is empty as well, so the whole line is checked then too.
bool TFormDocumento::ValidacionLineaOK(bool Todas)
{
    // While the header is being edited or the user is cancelling, the line passes unchecked, so
    // the focus is free to leave it.
    if (Editando(Table1) || SaliendoPorCancelar())
        return true;
    return reglasDocumento_->ValidacionLinea(Todas ? QString() : CampoSeleccionado());
}

// The label starts at x and the edit 2 pixels after it. "Nombre" with x 10, label 56 and width 180
// has its edit from 68 to 248, just short of the next label at 256. The edit's component name is
// "Edit" plus the field, by which it can be found later.
TDBEdit *TFormDocumento::EditCabecera(const char *Campo, const char *Titulo, int x, int y, int AnchoEtiqueta, int Ancho)
{
    Etiqueta(PanelCabecera, QString::fromUtf8(Campo), TBounds{x, y + 3, AnchoEtiqueta, 17}, QString::fromUtf8(Titulo));
    return Add<TDBEdit>(PanelCabecera, QStringLiteral("Edit") + QString::fromUtf8(Campo),
                        TBounds{x + AnchoEtiqueta + 2, y, Ancho, 23}, [this, Campo](TDBEdit &e) {
                            e.SetDataSource(DataSource1);
                            e.SetDataField(QString::fromUtf8(Campo));
                        });
}

void TFormDocumento::EditCliente(int x, int y, const char *Campo, const char *Titulo, int AnchoEtiqueta)
{
    // The member keeps its name whichever field Campo binds it to.
    EditCodigoCliente = EditCabecera(Campo, Titulo, x, y, AnchoEtiqueta, 70);
    EditCodigoCliente->SetOnExit([this](TComponent *Sender) { EditCodigoClienteExit(Sender); });
}

void TFormDocumento::EditsNombreDireccion(int AnchoEtiquetaDireccion, int AnchoDireccion)
{
    EditCabecera("Nombre", "Nombre", 10, 66, 56, 180);
    EditCabecera("RazonSocial", "Razón Social", 256, 66, 86, 240);
    EditCabecera("Poblacion", "Población", 592, 66, 66, 150);
    // 12 plus the two widths must stay within 340, where the postcode's label begins.
    EditCabecera("Direccion", "Dirección", 10, 96, AnchoEtiquetaDireccion, AnchoDireccion);
    EditCabecera("CodigoPostal", "C.P.", 340, 96, 34, 60);
    EditCabecera("Provincia", "Provincia", 444, 96, 64, 130);
}

// The value box is a label too, although its name starts with "Edit". A pair takes 204 pixels from
// x, so totals on one row need at least that distance between them.
TLabel *TFormDocumento::Total(const char *Nombre, const char *Titulo, int x)
{
    Add<TLabel>(P5, QStringLiteral("Label") + QString::fromUtf8(Nombre), TBounds{x, 7, 90, 17}, [Titulo](TLabel &l) {
        l.SetCaption(QString::fromUtf8(Titulo));
        l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
    });
    return Add<TLabel>(P5, QStringLiteral("Edit") + QString::fromUtf8(Nombre), TBounds{x + 94, 4, 110, 23},
                       [](TLabel &l) {
                           l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
                           l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
                           l.setMinimumSize(110, 23);
                       });
}

// Call it when the rules object, the key edit, the pages and the grid's columns exist: all of them
// are used here without a check.
void TFormDocumento::PrepararDocumento(const std::function<bool(const QString &Campo)> &Oculta)
{
    EditCodigo->SetOnExit([this](TComponent *Sender) { CampoClaveDocumentoExit(Sender); });
    // The field handlers below keep a reference to this list, so the rules object must not be
    // replaced afterwards. A field that changes twice is noted twice.
    QStringList &modificados = reglasDocumento_->CamposModificados;
    for (const char *campo : {"CodigoArticulo", "Cantidad", "Precio", "Dto1", "Dto2", "Dto3"})
        if (TField *f = Table2->FindField(QString::fromUtf8(campo)))
            f->SetOnChange([&modificados](TField *F) { modificados << F->FieldName(); });
    for (TField *f : Table2->FieldList())
        if (f->DataType() == TFieldType::ftFloat)
            f->SetDisplayFormat(QStringLiteral("#,###.##"));
    // Without the data module three discounts are assumed.
    const int dtos = ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("NumeroDtosLineaVenta")).toInt() : 3;
    for (int i = 0; i < DBGridLineas->Columns().Count(); ++i) {
        TColumn *c = DBGridLineas->Columns().Items(i);
        const QString campo = c->FieldName();
        // Noted for hidden columns as well, with the caption the column has at this moment.
        if (!c->PickList().isEmpty())
            reglasDocumento_->ListasColumnas.insert(campo, {c->Title().Caption(), c->PickList()});
        // With a limit of 2, "Dto3" is hidden and "Dto1" and "Dto2" stay. A "Dto" name not
        // followed by a number gives 0 and stays visible too.
        if (Oculta(campo) || (campo.startsWith(u"Dto") && campo.mid(3).toInt() > dtos))
            c->SetVisible(false);
    }
    PageControl1->SetActivePage(PageControl1->Pages(0));
    // The window opens on the last document of the table.
    Table1->Last();
    MostrarTotales();
}

void TFormDocumento::TitulosMoneda(int CodigoMoneda)
{
    const QString abreviatura = LeerMoneda(CodigoMoneda).Abreviatura;
    for (int i = 0; i < DBGridLineas->Columns().Count(); ++i) {
        TColumn *c = DBGridLineas->Columns().Items(i);
        if (c->FieldName() != u"Precio" && c->FieldName() != u"Importe")
            continue;
        // With the abbreviation "EUR" the price column asks for the text "Precio ($Moneda)" with
        // "Moneda=EUR"; without a usable one it asks for plain "Precio". ModuloDatos must exist by
        // now.
        c->Title().SetCaption(abreviatura.isEmpty() || abreviatura.startsWith(u"Error")
                                  ? ModuloDatos->GetMsgIdioma(c->FieldName())
                                  : ModuloDatos->GetMsgIdioma(c->FieldName() + QStringLiteral(" ($Moneda)"),
                                                              QStringLiteral("Moneda=") + abreviatura));
    }
    // The currency's name makes a title longer than its column was made for.
    AnchoMinimoTitulos(DBGridLineas);
}

void TFormDocumento::GrabarDatos(TDataSet *Sender)
{
    // Read before the post, which changes it: it decides below how an error is told and whether
    // another line follows.
    const TDataSetState estado = Sender->State();
    if (Sender == Table1) {
        if (estado == TDataSetState::dsInsert) {
            // The number was only proposed: a clash takes the next one.
            ModuloDatos->GrabarRegistroSeguro(Table1, CampoClave());
            return;
        }
        TFormMaestro::GrabarDatos();
        return;
    }
    // A new line nobody typed in is dropped instead of being saved empty.
    if (SoltarLineaSinTocar())
        return;
    try {
        Table2->Post();
    } catch (const EAbort &) {
        // An abort is the silent exception: nothing is shown here and no further line is started.
        return;
    } catch (...) {
        // Only a duplicate primary key on a new line discards the line. Any other error is shown
        // by the application's handler and the line is not cancelled here.
        if (estado == TDataSetState::dsInsert && ClaveViolada(std::current_exception()) == TClaveViolada::Primaria) {
            Table2->Cancel();
            MensajeAviso(QStringLiteral("¡ El registro ya existe !"));
        } else
            Application().HandleException(this, std::current_exception());
        return;
    }
    // A new line once saved leads straight to the next, so lines can be typed one after another. A
    // corrected line does not.
    if (estado == TDataSetState::dsInsert) {
        Table2->Append();
        DBGridLineas->SetFocus();
    }
}

bool TFormDocumento::SoltarLineaSinTocar()
{
    // True only when a line was really dropped: one being edited, or new but already changed, is
    // left alone.
    if (Table2->State() != TDataSetState::dsInsert || Table2->Modified())
        return false;
    Table2->Cancel();
    return true;
}

bool TFormDocumento::EliminacionConfirmada()
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿Está seguro de querer eliminar el registro y todas sus líneas?"),
                        QStringLiteral("NO"), respuesta);
    // Only the exact answer "SI" confirms; anything else, an empty answer included, means no.
    return respuesta == u"SI";
}

// Deletes lines, associated data and header in one unit of work and returns true only if that unit
// was completed. Asociados is called without a check, so it must hold a function.
bool TFormDocumento::EliminarDocumentoYLineas(const QString &Aviso, const std::function<void()> &Asociados,
                                              bool ReleerLineas)
{
    QString motivo;
    bool eliminado = false;
    {
        // Its lifetime ends with the inner block, before the messages below are shown.
        TTransaccion transaccion;
        try {
            // Without a unit of work the header could go and its lines stay.
            if (!transaccion.Iniciada())
                throw EAbort();
            // The guard on the next line switches the controls on again however the block is left,
            // an exception included.
            Table2->DisableControls();
            const auto habilitar = OnScopeExit([this] { Table2->EnableControls(); });
            if (ReleerLineas)
                Table2->Refresh();
            Table2->First();
            // Rows go one by one through the table, so the line's delete events run for each. A
            // deletion that throws ends the loop and leaves the header in place.
            while (!Table2->IsEmpty())
                Table2->Delete();
            // Runs while the header still stands, so its data can be read, and within the same
            // unit of work.
            Asociados();
            Table1->Delete();
            eliminado = transaccion.Finalizar();
        } catch (const EAbort &) {
        } catch (const std::exception &e) {
            motivo = QString::fromUtf8(e.what());
        }
    }
    // Filled only by an error with a text: after an abort the function just returns false.
    if (!motivo.isEmpty()) {
        MensajeAviso(Aviso + QStringLiteral(" Motivo: ") + motivo);
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
    }
    return eliminado;
}

// Edits and posts each line without changing a value, so that the line's events run again for it.
// A line that fails does not stop the rest.
void TFormDocumento::RegrabarLineas(int Limite, const std::function<void()> &Fallo)
{
    // The grid and the line's other views follow once, after the last line, not at every line and field.
    Table2->DisableControls();
    const auto mostrar = OnScopeExit([this] { Table2->EnableControls(); });
    Table2->First();
    while (!Table2->Eof()) {
        if (Table2->FieldByName(QStringLiteral("Linea"))->AsInteger() >= Limite)
            break;
        try {
            // Drops an edit still pending, so that each line starts from its stored values.
            Table2->Cancel();
            Table2->Edit();
            Table2->Post();
        } catch (...) {
            // The failed line must leave its edit before the move to the next one. If even this
            // fails, the loop still goes on.
            try {
                Table2->Cancel();
            } catch (...) {
            }
            if (Fallo)
                Fallo();
        }
        Table2->Next();
    }
}

void TFormDocumento::DBGrid1Enter(TComponent *)
{
    // Lines hang on the header's key, so the header is saved before a line can be started. If it
    // is still being edited afterwards, the save did not succeed and no line is begun.
    if (Editando(Table1)) {
        GrabarDatos(Table1);
        if (Editando(Table1))
            return;
        DBGridLineas->SetFocus();
        DBGridLineas->SetSelectedIndex(PrimeraColumnaLinea());
    }
    // A document without lines gets its first one at once; with no document at all nothing is
    // started. If the insertion is refused, the grid is simply entered without a line.
    if (!Editando(Table2) && Table2->IsEmpty() && !Table1->IsEmpty()) {
        try {
            Table2->Append();
        } catch (...) {
        }
    }
}

void TFormDocumento::DBGrid1ColExitLinea(TComponent *)
{
    // Only the column being left is checked. The abort keeps the user in it.
    if (Editando(Table2) && !ValidacionLineaOK(false))
        Abort();
}

void TFormDocumento::DBGrid1Exit(TComponent *)
{
    // The order matters: SoltarLineaSinTocar cancels the line as a side effect, so it must come
    // after the two plain checks.
    if (SaliendoPorCancelar() || !Editando(Table2) || SoltarLineaSinTocar())
        return;
    if (!ValidacionLineaOK(false))
        Abort();
    // Only posted: the next line starts when the user comes back to the grid.
    try {
        Table2->Post();
    } catch (const EAbort &) {
        // Raised again so that the focus stays in the grid. Other errors pass through as they are.
        Abort();
    }
}

// ---- the header ----

void TFormDocumento::AgregarDocumentoClick(TComponent *Sender)
{
    // The menu item's state rules the button as well, and a document already being added is not
    // started a second time.
    if (!Item(QStringLiteral("Agregar"))->Enabled() || Table1->State() == TDataSetState::dsInsert)
        return;
    // With series the key takes the series code first, which numbers the document.
    // Only once the new document is started: a refused one leaves the label as it was.
    const QString titulo = Series() ? QStringLiteral("Serie") : TituloClaveNuevo;
    AgregarClick(Sender);
    if (Table1->State() == TDataSetState::dsInsert)
        LabelClave->SetCaption(titulo);
}

void TFormDocumento::CampoClaveDocumentoExit(TComponent *)
{
    // The label's caption is the state of the edit: "Serie" means that it holds a series code,
    // anything else a number. AgregarDocumentoClick sets it, so both places must use the same
    // text.
    const bool series = LabelClave->Caption() == u"Serie";
    // Cancelling takes precedence over every check: the label gets its usual title, the record is
    // dropped, and the abort ends the exit.
    if (SaliendoPorCancelar()) {
        LabelClave->SetCaption(TituloClave);
        Table1->Cancel();
        Abort();
    }
    if (Table1->State() != TDataSetState::dsInsert && Table1->State() != TDataSetState::dsEdit)
        return;
    if (!series && !Series())
        reglasDocumento_->SinSerie();
    // Does not return, as Abort throws. The code after each call relies on that.
    const auto fallo = [this] {
        EditCodigo->SetFocus();
        Abort();
    };
    const QString texto = EditCodigo->text().trimmed();
    // An empty series is refused and the user stays in the edit; an empty number gives the record
    // up.
    if (texto.isEmpty()) {
        if (series) {
            MensajeAviso(QStringLiteral("¡ No existe la Serie !"));
            fallo();
        }
        Table1->Cancel();
        Abort();
    }
    if (series) {
        int numero = -1;
        if (!reglasDocumento_->NumeroDeSerie(texto, numero))
            fallo();
        // The label goes back before the number is written, so leaving the edit again treats its
        // text as a number. If series "A" yields 125, the edit shows 125 and the next exit takes
        // the other branch.
        LabelClave->SetCaption(TituloClave);
        CampoClave()->SetAsInteger(numero);
        EditCodigo->setText(CampoClave()->DisplayText());
    } else {
        // Typed, the key is any number of the declared range.
        try {
            // A refusal comes as an abort, caught here only to put the focus back in the edit
            // before aborting again.
            ComprobarRangoClave(texto);
        } catch (const EAbort &) {
            fallo();
        }
        // Written only when it differs, so leaving the edit untouched does not set the field.
        if (CampoClave()->AsString() != texto)
            CampoClave()->SetAsString(texto);
    }
    // Comes after the field has its value, as the rule is given no key of its own.
    if (!reglasDocumento_->ValidacionClave())
        fallo();
    // Checked only for new records, and not when the focus has gone to the confirm button: the
    // save that follows deals with a clash by taking the next number.
    if (Table1->State() == TDataSetState::dsInsert && !pbConforme->hasFocus() && ModuloDatos &&
        ModuloDatos->ExisteRegistro(Table1, CampoClave()->AsString())) {
        MensajeAviso(QStringLiteral("¡ Ya existe el registro !"));
        fallo();
    }
}

void TFormDocumento::EditCodigoClienteExit(TComponent *)
{
    if (Table1->State() != TDataSetState::dsEdit && Table1->State() != TDataSetState::dsInsert)
        return;
    // Text that is no number gives customer 0, which the rules then judge like any other code.
    const int cliente = EditCodigoCliente->text().trimmed().toInt();
    // A refused customer keeps the focus in the edit, unless the user is cancelling: then the exit
    // goes through quietly.
    if (!reglasDocumento_->DefectosCliente(cliente, SaliendoPorCancelar())) {
        if (!SaliendoPorCancelar()) {
            EditCodigoCliente->SetFocus();
            Abort();
        }
        return;
    }
    // A new document goes on to the next header field; a changed one is ready to be confirmed.
    // EditSuPedido must have been created by then.
    if (Table1->State() == TDataSetState::dsInsert)
        EditSuPedido->SetFocus();
    else
        pbConforme->SetFocus();
}

void TFormDocumento::pbConformeDocumentoClick(TComponent *)
{
    // The header goes first because the lines depend on it. Each table is saved only if it is
    // being edited.
    if (Editando(Table1))
        GrabarDatos(Table1);
    if (Editando(Table2))
        GrabarDatos(Table2);
}

void TFormDocumento::pbCancelarDocumentoClick(TComponent *)
{
    // The line is cancelled before the header it belongs to. The label is restored before the
    // header's Cancel, because afterwards the table no longer shows that it was inserting.
    Table2->Cancel();
    if (Table1->State() == TDataSetState::dsInsert)
        LabelClave->SetCaption(TituloClave);
    Table1->Cancel();
}

// ---- the lines ----

void TFormDocumento::AvisoEliminacionLinea(const QString &)
{
    MensajeAviso(QStringLiteral("¡No ha sido posible eliminar la línea!"));
}

void TFormDocumento::DBGrid1KeyDownLinea(TComponent *, Word &Key, TShiftState Shift)
{
    // Giving a handler replaces the default warning, so here an abort stays silent, its reason
    // having been told already.
    EliminarLineaConTeclado(Table2, Key, Shift, [this](const QString &Motivo, bool Abortado) {
        if (!Abortado)
            AvisoEliminacionLinea(Motivo);
    });
}

// Places buttons from left to right and remembers the next position, so the order of the calls is
// the order on the panel.
TSpeedButton *TFormDocumento::BotonAccion(const char *Nombre, const char *Titulo, const char *Ayuda, int Ancho,
                                          std::function<void(TComponent *Sender)> Click)
{
    // With a declared width of 800 the limit is 776: a button 80 wide at 700 would end at 780, so
    // it starts a new row 27 pixels lower, and the panel grows to hold it.
    if (posicionBoton_.x() + Ancho > Declaracion().Ancho - 24) {
        posicionBoton_ = QPoint(4, posicionBoton_.y() + 27);
        Panel3->SetHeight(posicionBoton_.y() + 29);
    }
    auto *b = Add<TSpeedButton>(Panel3, QString::fromUtf8(Nombre),
                                TBounds{posicionBoton_.x(), posicionBoton_.y(), Ancho, 25}, [&](TSpeedButton &s) {
                                    s.SetCaption(QString::fromUtf8(Titulo));
                                    s.SetHint(QString::fromUtf8(Ayuda));
                                    // Unlike a usual speed button it takes the focus when clicked,
                                    // so the edit being left runs its exit check first.
                                    s.setFocusPolicy(Qt::StrongFocus);
                                });
    b->SetOnClick(std::move(Click));
    posicionBoton_.rx() += Ancho + 2;
    return b;
}

TForm *TFormDocumento::AbrirProgramaAutorizado(const QString &Titulo, const QString &NombreForm,
                                               const QString &Opciones)
{
    // Without the namespace the name would find this same method and call it without end.
    return qvn::AbrirProgramaAutorizado(Titulo, NombreForm, Opciones);
}

void TFormDocumento::InsertarObservaciones(const QString &Etiqueta)
{
    // If the record cannot be put in edit, nothing is inserted and nothing is told.
    try {
        Table1->Edit();
    } catch (const std::exception &) {
        return;
    }
    TField *campo = Table1->FieldByName(QStringLiteral("Observaciones"));
    const QString texto = campo->AsString();
    // The label gets a line of its own: "abc" becomes "abc", a line break and the label, while an
    // empty text or one ending in a line break takes it directly. The record is left in edit, not
    // saved.
    campo->SetAsString(texto.isEmpty() || texto.endsWith(u'\n') ? texto + Etiqueta
                                                                : texto + QStringLiteral("\r\n") + Etiqueta);
}

// The items come in the order of this table, whatever the order of Nombres. Names the table lacks
// are ignored.
QList<TMenuItem *> TFormDocumento::ItemsEncabezadosObservaciones(const QStringList &Nombres)
{
    static const struct
    {
        const char *Nombre, *Titulo, *Etiqueta;
    } encabezados[] = {
        {"InsertarObservacionesDeOferta", "Insertar Observaciones de Oferta", "Observaciones de Oferta="},
        {"InsertarObservacionesDePedido", "Insertar Observaciones de &Pedido", "Observaciones de Pedido="},
        {"InsertarObservacionesDeAlbaran", "Insertar Observaciones de &Albarán", "Observaciones de Albarán="},
        {"InsertarObservacionesDeFactura", "Insertar Observaciones de &Factura", "Observaciones de Factura="},
        {"InsertarObservacionesDeListaEmpaque", "Insertar Observaciones de Lista de &Empaque",
         "Observaciones de Lista de Empaque="},
        {"InsertarObservacionesDeTalonTransporte", "Insertar Observaciones de &Talón de Transporte",
         "Observaciones de Talón de Transporte="},
        {"InsertarAvisoDePicking", "Insertar Aviso de Picking", "Aviso de Picking="},
        {"InsertarAvisoDeExpedicion", "Insertar Aviso de Expedición", "Aviso de Expedición="},
    };
    QList<TMenuItem *> items;
    for (const auto &e : encabezados)
        if (Nombres.contains(QLatin1String(e.Nombre)))
            items << Add<TMenuItem>(QString::fromLatin1(e.Nombre), [&](TMenuItem &m) {
                m.SetCaption(QString::fromUtf8(e.Titulo));
                // The label's text is copied into the handler, which runs long after this loop has
                // ended.
                m.SetOnClick([this, etiqueta = QString::fromUtf8(e.Etiqueta)](TComponent *) {
                    InsertarObservaciones(etiqueta);
                });
            });
    return items;
}

TPopupMenu *TFormDocumento::MenuEncabezadosObservaciones(const QStringList &Nombres)
{
    auto *menu = Add<TPopupMenu>(QStringLiteral("PopupMenuObservaciones"));
    for (TMenuItem *item : ItemsEncabezadosObservaciones(Nombres))
        menu->Add(item);
    // Without such a memo the menu is still created and returned, for the caller to use elsewhere.
    if (auto *memo = dynamic_cast<TDBMemo *>(FindComponent(QStringLiteral("MemoObservaciones")))) {
        // Makes Qt send the request as a signal instead of opening the memo's own menu. Using the
        // memo as context ends the connection when it is destroyed.
        memo->setContextMenuPolicy(Qt::CustomContextMenu);
        QObject::connect(memo, &QWidget::customContextMenuRequested, memo, [menu, memo](const QPoint &punto) {
            // The point comes relative to the memo, while the menu opens at screen coordinates.
            const QPoint global = memo->mapToGlobal(punto);
            menu->SetPopupComponent(memo);
            menu->Popup(global.x(), global.y());
        });
    }
    return menu;
}

void TFormDocumento::ListaColumnaLineas(const QString &Campo, const QStringList &Valores)
{
    for (int i = 0; i < DBGridLineas->Columns().Count(); ++i)
        if (TColumn *c = DBGridLineas->Columns().Items(i); c->FieldName() == Campo) {
            // Column and rules get the same values together, so what is offered and what is
            // checked agree. A field without a column changes neither.
            c->SetPickList(Valores);
            reglasDocumento_->ListasColumnas.insert(Campo, {c->Title().Caption(), Valores});
        }
}

} // namespace qvn
