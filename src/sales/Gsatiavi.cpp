/*
 * Offers the resolved notices of a customer and leaves the numbers of the marked ones in
 * ListaAvisoSeleccionado for the caller. ImportacionAvisos opens the dialog; FormShow sets the
 * starting customer and hands over to EditCodigoClienteExit, which checks the code and has
 * CargarAvisos run the query. The marks live in the list and not in the data: a double click adds
 * or removes a number, and DibujarAviso paints the tick from it. Loading notices empties the list,
 * so marks do not carry over from one load to the next.
 */
#include "Gsatiavi.h"

#include "Factiped.h"
#include "SentenciasVentas.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNQuery.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/DibujoEstandar.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/shell/Temas.h>
#include <platform/data/Field.h>
#include <platform/ui/StdCtrls.h>

#include <QApplication>
#include <QPainter>

namespace qvn {

// Customer the dialog starts with, read each time it is shown; 0 stands for the customer with the
// lowest code.
int CodigoClienteImportacionAvisos = 0;

const TMetaClass &TfGSATIAVI::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfGSATIAVI"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormShow"), &TfGSATIAVI::FormShow)
            .Method(QStringLiteral("EditCodigoClienteExit"), &TfGSATIAVI::EditCodigoClienteExit)
            .Method(QStringLiteral("DBGrid1DblClick"), &TfGSATIAVI::DBGrid1DblClick)
            .Method(QStringLiteral("pbSeleccionar_UnAvisoClick"), &TfGSATIAVI::pbSeleccionar_UnAvisoClick)
            .Method(QStringLiteral("pbConformeClick"), &TfGSATIAVI::pbConformeClick)
            .Method(QStringLiteral("pbCancelarClick"), &TfGSATIAVI::pbCancelarClick);
    return meta;
}

TfGSATIAVI::TfGSATIAVI(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGSATIAVI"))
{
    SetCaption(QStringLiteral("Seleccionar los Avisos a Incorporar"));
    SetClientSize(560, 387);
    SetKeyPreview(true);
    SetPosition(TPosition::poMainFormCenter);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    auto *cabecera =
        Add<TPanel>(this, QStringLiteral("PanelCliente"), TAlign::alTop, [](TPanel &p) { p.SetHeight(32); });
    Add<TLabel>(cabecera, QStringLiteral("LabelCliente"), TBounds{8, 8, 50, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Cliente")); });
    EditCodigoCliente = Add<TEdit>(cabecera, QStringLiteral("EditCodigoCliente"), TBounds{60, 4, 80, 23});
    EditCodigoCliente->SetOnExit([this](TComponent *Sender) { EditCodigoClienteExit(Sender); });
    EditCodigoCliente->SetOnDblClick([this](TComponent *Sender) { BuscarDatosDBEdit(Sender); });
    EditNombreCliente =
        Add<TEdit>(cabecera, QStringLiteral("EditNombreCliente"), TBounds{146, 4, 408, 23}, [](TEdit &e) {
            // Filled by EditCodigoClienteExit; without focus, the keyboard passes it by.
            e.SetReadOnly(true);
            e.setFocusPolicy(Qt::NoFocus);
            e.SetAnchors({akLeft, akTop, akRight});
        });

    auto *botones =
        Add<TPanel>(this, QStringLiteral("PanelAceptar"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(34); });
    pbSeleccionar_UnAviso = Add<TSpeedButton>(
        botones, QStringLiteral("pbSeleccionar_UnAviso"), TBounds{6, 4, 160, 25}, [this](TSpeedButton &b) {
            b.SetCaption(QStringLiteral("Un Aviso..."));
            b.SetHint(QStringLiteral("Seleccionar un Aviso concreto"));
            b.SetOnClick([this](TComponent *Sender) { pbSeleccionar_UnAvisoClick(Sender); });
        });
    pbConforme = Add<TButton>(botones, QStringLiteral("pbConforme"), TBounds{388, 4, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Conforme"));
        b.SetAnchors({akTop, akRight});
        b.SetOnClick([this](TComponent *Sender) { pbConformeClick(Sender); });
    });
    pbCancelar = Add<TButton>(botones, QStringLiteral("pbCancelar"), TBounds{474, 4, 80, 25}, [this](TButton &b) {
        b.SetCaption(QStringLiteral("&Cancelar"));
        b.SetAnchors({akTop, akRight});
        b.SetOnClick([this](TComponent *Sender) { pbCancelarClick(Sender); });
    });

    Aviso = Add<TQVNQuery>(QStringLiteral("Aviso"), [](TQVNQuery &q) { q.SetDatabaseName(AliasDatabase); });
    DSAviso = Add<TQVNDataSource>(QStringLiteral("DSAviso"), [this](TQVNDataSource &d) { d.SetDataSet(Aviso); });
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [](TQVNDBGrid &g) {
        // Whole rows are selected and there is no dgEditing, so a double click does not open a
        // cell editor and can serve to mark the row.
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgRowSelect |
                     dgAlwaysShowSelection);
        g.SetReadOnly(true);
        g.SetHint(QStringLiteral("Haga doble clic para marcar/desmarcar los avisos"));
    });
    // Marca has a blank title and a width of 22, enough for the tick that DibujarAviso paints. The
    // widths add up to 512 of the form's 560.
    const std::tuple<const char *, const char *, int> columnas[] = {{"Marca", " ", 22},
                                                                    {"NumeroAviso", "N.Aviso", 80},
                                                                    {"Descripcion", "Descripción", 320},
                                                                    {"Fecha", "Fecha", 90}};
    for (const auto &[campo, titulo, ancho] : columnas) {
        TColumn *c = DBGrid1->Columns().Add();
        c->SetFieldName(QString::fromLatin1(campo));
        c->Title().SetCaption(QString::fromUtf8(titulo));
        c->SetWidth(ancho);
    }
    DBGrid1->SetDataSource(DSAviso);
    DBGrid1->SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
    DBGrid1->SetOnDrawColumnCell([this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                                        TGridDrawState State) { DibujarAviso(Sender, Rect, DataCol, Column, State); });
    SetOnShow([this](TComponent *Sender) { FormShow(Sender); });
}

void TfGSATIAVI::ImportacionAvisos()
{
    // Emptied before showing, so that marks of an earlier opening do not remain, and again after
    // any result other than mrOk: closing the window by its title bar does not pass through
    // pbCancelarClick.
    ListaAvisoSeleccionado.clear();
    if (ShowModal() != mrOk)
        ListaAvisoSeleccionado.clear();
}

void TfGSATIAVI::FormShow(TComponent *)
{
    int codigo = CodigoClienteImportacionAvisos;
    // With no customers at all the code stays 0, and the check that follows gives the warning that
    // the customer does not exist.
    if (codigo == 0)
        codigo = bd::Fila(QStringLiteral("SELECT TOP 1 Codigo FROM CLIENTE ORDER BY Codigo"))
                     .value(QStringLiteral("Codigo"))
                     .toInt();
    EditCodigoCliente->setText(QString::number(codigo));
    // Setting the text from code does not make the focus leave the box, so the exit handler is
    // called directly to check the customer and load the notices.
    EditCodigoClienteExit(nullptr);
}

void TfGSATIAVI::BuscarDatosDBEdit(TComponent *)
{
    const QString elegido = ClienteBuscado();
    // An empty answer means nothing was chosen: the customer and the marks stay as they are.
    if (elegido.isEmpty())
        return;
    EditCodigoCliente->setText(elegido);
    EditCodigoClienteExit(nullptr);
}

void TfGSATIAVI::EditCodigoClienteExit(TComponent *)
{
    // When the focus is going to the cancel button the code is not checked; otherwise a wrong one
    // would bring the focus back here and keep the user from leaving.
    if (QApplication::focusWidget() == pbCancelar)
        return;
    bool entero = false;
    // Text that is not an integer, such as "12a", leaves entero false, so no query is run and it
    // is treated like an unknown customer.
    const int codigo = EditCodigoCliente->text().trimmed().toInt(&entero);
    const QVariantMap fila =
        entero ? bd::Fila(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"), {codigo}) : QVariantMap();
    // The previous name, notices and marks remain in place until a valid code is entered.
    if (fila.isEmpty()) {
        MensajeAviso(QStringLiteral("¡No existe el cliente!"));
        EditCodigoCliente->setFocus();
        return;
    }
    EditNombreCliente->setText(fila.value(QStringLiteral("Nombre")).toString());
    CargarAvisos(false);
}

void TfGSATIAVI::CargarAvisos(bool TodosLosClientes)
{
    // Marks on rows that the new query may not show would otherwise stay selected out of sight.
    ListaAvisoSeleccionado.clear();
    // Closed before its SQL changes; it also stays closed, with an empty grid, when the table does
    // not exist.
    Aviso->Close();
    // A company without the service module has no notices to offer.
    if (!ExisteTabla(QStringLiteral("AVISO")))
        return;
    // This "ON" is matched by the "OFF" at the end. A failure to open is caught in between, so
    // that the progress message is taken down in that case too.
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QStringLiteral("Selección de Avisos"),
                                     QStringLiteral("Leyendo..."));
    // Marca is an empty literal: it gives the grid a column to draw the tick in, without storing
    // anything in AVISO.
    Aviso->SetSQL(QStringLiteral("SELECT '' AS Marca, NumeroAviso, Descripcion, Fecha, CodigoClienteFactura FROM AVISO "
                                 "WHERE Situacion = 'Resuelto'") +
                  (TodosLosClientes ? QString() : QStringLiteral(" AND CodigoCliente = :Cliente")) +
                  QStringLiteral(" ORDER BY NumeroAviso"));
    // The parameter exists only when the customer condition was added to the SQL, hence the same
    // test as above.
    if (!TodosLosClientes)
        Aviso->Parameters()
            .ParamByName(QStringLiteral("Cliente"))
            ->SetValue(EditCodigoCliente->text().trimmed().toInt());
    try {
        Aviso->Open();
    } catch (const std::exception &E) {
        MensajeAviso(QString::fromUtf8(E.what()));
    }
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
}

void TfGSATIAVI::DBGrid1DblClick(TComponent *)
{
    if (!Aviso->Active() || Aviso->IsEmpty())
        return;
    const QString numero = Aviso->FieldByName(QStringLiteral("NumeroAviso"))->AsString().trimmed();
    // removeOne answers false when the number was not in the list, and then it is added: a first
    // double click on notice 105 marks it, a second one unmarks it. Numbers are kept in the order
    // of marking, trimmed as DibujarAviso trims them, so that both compare equal.
    if (!ListaAvisoSeleccionado.removeOne(numero))
        ListaAvisoSeleccionado << numero;
    // The rows of the query have not changed, so the grid has to be told to repaint.
    DBGrid1->update();
}

void TfGSATIAVI::pbSeleccionar_UnAvisoClick(TComponent *)
{
    IBusquedaDatos *busqueda = BusquedaDatos();
    if (!busqueda || !ExisteTabla(QStringLiteral("AVISO")))
        return;
    // The search is limited to resolved notices, the same condition that CargarAvisos puts in its
    // query.
    const QVariant elegido =
        busqueda->BuscarDatoFiltrado(QStringLiteral("AVISO"), 0, QStringLiteral("Situacion='Resuelto'"), {});
    if (elegido.isNull())
        return;
    const QString numero = elegido.toStringList().value(0);
    // Loads the notices of all customers, because the chosen one may belong to a customer other
    // than the one in the box. Marks made before are dropped by the load.
    CargarAvisos(true);
    // Locate moves to the notice but does not mark it; that still takes a double click.
    if (!Aviso->Locate(QStringLiteral("NumeroAviso"), numero))
        MensajeInformacion(QStringLiteral("Este aviso no está resuelto"));
}

void TfGSATIAVI::pbConformeClick(TComponent *)
{
    SetModalResult(mrOk);
}

void TfGSATIAVI::pbCancelarClick(TComponent *)
{
    ListaAvisoSeleccionado.clear();
    SetModalResult(mrCancel);
}

void TfGSATIAVI::DibujarAviso(TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, unsigned State)
{
    if (Column && Column->FieldName() == u"Marca") {
        TCanvas &lienzo = DBGrid1->Canvas();
        // Clears the cell first, so that a tick just removed does not stay painted.
        lienzo.FillRect(Rect);
        // While the grid paints, the query's fields give the values of the row being drawn, not
        // those of the selected one. The painter is tested before use because the bitmap is drawn
        // straight on it.
        if (ListaAvisoSeleccionado.contains(Aviso->FieldByName(QStringLiteral("NumeroAviso"))->AsString().trimmed()) &&
            lienzo.Painter())
            DrawBitmapInCanvas(*lienzo.Painter(), TemaAplicacion().BMPSeleccionado, Rect, -1);
        return;
    }
    // The other columns get the application's standard drawing.
    DBGridDrawColumnCellStandard(Sender, Rect, DataCol, Column, State);
}

} // namespace qvn
