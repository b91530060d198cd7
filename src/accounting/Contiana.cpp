/*
 * Runs a modal dialog that splits one amount over the rows of a temporary table, by analytic
 * account or by cost centre. Calculated rows enter through Proponer, which replaces the whole
 * table; the user then edits them in the grid, while the table's events check each row, fill in
 * its description and suggest the amount still to distribute. The flag cargando_ tells those
 * events that rows come from a proposal and not from the user. The public fields must be set
 * before a proposal is asked for, since it is calculated from them. Filas hands the rows back once
 * the dialog has closed.
 */
#include "Contiana.h"

#include "RepartoAnalitica.h"
#include "ValoresContabilidad.h"

#include <accounting/MDContabilidad.h>
#include <genew/core/AperturaTablas.h>
#include <genew/data/Redondeo.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>

#include <QMenu>

namespace qvn {

namespace {

// The grid columns and the event methods find these fields by name, so a field renamed here must
// be renamed there too. The primary index is on CuentaAnalitica.
const QString EstructuraReparto = QStringLiteral(
    "Tabla Temporal\r\n/C/1/CuentaAnalitica/ftString/10/*/\r\n/C/2/Importe/ftFloat/0/\r\n/C/3/Tipo/ftString/10/\r\n"
    "/C/4/CuentaRefleja/ftString/10/\r\n/C/5/DescripcionCCoste/ftString/40/\r\n/I/1/<Primary>/CuentaAnalitica");

// Trimming lets a value padded with blanks compare equal to a plain code or literal.
QString TextoCampo(const TQVNTable *Tabla, const char *Campo)
{
    return Tabla->FieldByName(QLatin1String(Campo))->AsString().trimmed();
}

} // namespace

const TMetaClass &TfCONTIANA::StaticMetaClass()
{
    // Built once, on the first call. The handlers are registered under text names, so renaming a
    // method means changing its string as well.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfCONTIANA"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("pbConformeClick"), &TfCONTIANA::pbConformeClick)
            .Method(QStringLiteral("pbCancelarClick"), &TfCONTIANA::pbCancelarClick)
            .Method(QStringLiteral("pbSalirClick"), &TfCONTIANA::pbSalirClick)
            .Method(QStringLiteral("DBGrid1ColExit"), &TfCONTIANA::DBGrid1ColExit)
            .Method(QStringLiteral("DBGrid1DblClick"), &TfCONTIANA::DBGrid1DblClick)
            .Method(QStringLiteral("SeleccionMultipleClick"), &TfCONTIANA::SeleccionMultipleClick)
            .Method(QStringLiteral("PopupMenu1Popup"), &TfCONTIANA::PopupMenu1Popup)
            .Method(QStringLiteral("InicializarRepartoClick"), &TfCONTIANA::InicializarRepartoClick);
    return meta;
}

TfCONTIANA::TfCONTIANA(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fCONTIANA"))
{
    // The mode is read once here to lay out the form, while the other methods ask CentrosCoste()
    // again each time. A parameter changed while the form is alive would not alter its columns.
    const bool cc = CentrosCoste();
    SetCaption(cc ? QStringLiteral("Reparto de Analítica por Centros de Coste")
                  : QStringLiteral("Reparto de Contabilidad Analítica"));
    SetClientSize(600, 330);
    SetKeyPreview(true);
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) { FormKeyDownStandard(this, Key, Shift); });
    SetOnKeyPress([this](TComponent *, QChar &Key) { FormKeyPressStandard(this, Key); });
    // The table comes first because the data source takes it below, and the grid in turn takes the
    // data source.
    Temporal = Add<TQVNTable>(QStringLiteral("Temporal"));
    DSTemporal = Add<TQVNDataSource>(QStringLiteral("DSTemporal"), [this](TQVNDataSource &d) {
        d.SetDataSet(Temporal);
        d.SetAutoEdit(true);
        d.SetOnDataChange([this](TDataSource *Sender, TField *) { DSTemporalDataChange(Sender); });
    });
    Temporal->SetBeforePost([this](TDataSet *DataSet) { TemporalBeforePost(DataSet); });
    Temporal->SetOnNewRecord([this](TDataSet *DataSet) { TemporalNewRecord(DataSet); });

    auto *cabecera =
        Add<TPanel>(this, QStringLiteral("PanelCabecera"), TAlign::alTop, [](TPanel &p) { p.SetHeight(28); });
    EtiquetaReparto = Add<TLabel>(cabecera, QStringLiteral("EtiquetaReparto"), TBounds{8, 6, 580, 17}, [](TLabel &l) {
        l.SetCaption(QStringLiteral("Reparto procedente del ... realizado a la cuenta contable...importe:"));
    });
    auto *control =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    // The helper captures by reference because it runs only inside the constructor. The click
    // handler it installs outlives the constructor, so it holds its own copy of Click.
    const auto boton = [&](const char *Nombre, const char *Texto, const char *Ayuda, int Izquierda,
                           void (TfCONTIANA::*Click)(TComponent *)) {
        return Add<TButton>(control, QLatin1String(Nombre), TBounds{Izquierda, 4, 90, 25}, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetOnClick([this, Click](TComponent *Sender) { (this->*Click)(Sender); });
        });
    };
    pbConforme = boton("pbConforme", "&Conforme", "Grabar el asiento del reparto", 314, &TfCONTIANA::pbConformeClick);
    pbCancelar = boton("pbCancelar", "&Cancelar", "Cancelar e inicializar los datos del reparto", 408,
                       &TfCONTIANA::pbCancelarClick);
    pbCancelar->SetCancel(true);
    pbSalir = boton("pbSalir", "&Salir", "Salir sin grabar", 502, &TfCONTIANA::pbSalirClick);
    PanelTitulos = Add<TPanel>(this, QStringLiteral("PanelTitulos"), TAlign::alBottom, [cc](TPanel &p) {
        p.SetHeight(44);
        // The two titles describe the analytic and the reflected account. Cost centres have no
        // reflected account, and their description already stands in a grid column.
        p.SetVisible(!cc);
    });
    Add<TLabel>(PanelTitulos, QStringLiteral("LabelCuentaAnalitica"), TBounds{8, 4, 110, 17},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Cuenta Analítica")); });
    Add<TLabel>(PanelTitulos, QStringLiteral("LabelCuentaRefleja"), TBounds{8, 24, 110, 17},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Cuenta Refleja")); });
    TituloCuentaAnalitica =
        Add<TLabel>(PanelTitulos, QStringLiteral("TituloCuentaAnalitica"), TBounds{124, 4, 460, 17});
    TituloCuentaRefleja = Add<TLabel>(PanelTitulos, QStringLiteral("TituloCuentaRefleja"), TBounds{124, 24, 460, 17});
    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [&](TQVNDBGrid &g) {
        // The order of this list matters: the settings below reach the columns by position, 0 for
        // the account, 2 for the amount, 3 for the type and 4 for the reflected account.
        for (const auto &[campo, titulo, ancho] : std::initializer_list<std::tuple<const char *, const char *, int>>{
                 {"CuentaAnalitica", "C.Analítica", 84},
                 {"DescripcionCCoste", "Descripción", 183},
                 {"Importe", "Importe", 97},
                 {"Tipo", "Tipo", 89},
                 {"CuentaRefleja", "C.Refleja", 97}}) {
            TColumn *columna = g.Columns().Add();
            columna->SetFieldName(QLatin1String(campo));
            columna->Title().SetCaption(QString::fromUtf8(titulo));
            columna->SetWidth(ancho);
        }
        g.Columns().Items(2)->SetAlignment(TAlignment::taRightJustify);
        // TemporalNewRecord writes "Directo" as the default type, so that text must stay the same
        // in both places.
        g.Columns().Items(3)->SetPickList({QStringLiteral("Directo"), QStringLiteral("Inverso")});
        // The last two columns are hidden and not removed: their fields stay in the table, and a
        // new row still gets its default type.
        if (cc) {
            g.Columns().Items(0)->Title().SetCaption(QStringLiteral("C.Coste"));
            g.Columns().Items(3)->SetVisible(false);
            g.Columns().Items(4)->SetVisible(false);
        }
        g.SetDataSource(DSTemporal);
        g.SetOnColExit([this](TComponent *Sender) { DBGrid1ColExit(Sender); });
        g.SetOnDblClick([this](TComponent *Sender) { DBGrid1DblClick(Sender); });
    });
    PopupMenu1 = Add<TPopupMenu>(QStringLiteral("PopupMenu1"));
    SeleccionMultiple =
        AgregarItemMenu(*this, *PopupMenu1, QStringLiteral("SeleccionMultiple"), QStringLiteral("&Selección Múltiple"),
                        [this](TComponent *Sender) { SeleccionMultipleClick(Sender); });
    SeleccionMultiple->SetChecked(false);
    InicializarReparto = AgregarItemMenu(*this, *PopupMenu1, QStringLiteral("InicializarReparto"),
                                         QStringLiteral("&Inicializar el Reparto Original"),
                                         [this](TComponent *Sender) { InicializarRepartoClick(Sender); });
    // The caption depends on TipoRepartoAnalitica, which can change between two openings, so it is
    // set each time the menu is about to show.
    QObject::connect(PopupMenu1->Menu(), &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(PopupMenu1); });
    DBGrid1->SetPopupMenu(PopupMenu1);

    CreacionTablaOK(*Temporal, EstructuraReparto, SesionAplicacion.CodigoUsuario);
    DBNameTablaSQL.clear();
}

TfCONTIANA::~TfCONTIANA()
{
    // An exception leaving a destructor would end the program, so a failure to close or drop the
    // table stops here.
    try {
        Temporal->Close();
        Temporal->DeleteTable();
    } catch (const std::exception &) {
        // The temporary table goes with the session when it cannot be dropped now.
    }
}

bool TfCONTIANA::CentrosCoste() const
{
    // Without the accounting module the form works in analytic account mode.
    return MDContabilidad && MDContabilidad->Parametro(QStringLiteral("ContabilidadAnalitica")) == u"CC";
}

bool TfCONTIANA::Editando() const
{
    return Temporal->State() == TDataSetState::dsEdit || Temporal->State() == TDataSetState::dsInsert;
}

// Replaces whatever the table holds with the given rows. Both proposals end here, so the dialog
// can go back to a calculated state at any time, losing the user's changes.
void TfCONTIANA::Proponer(const QList<TFilaRepartoAnalitica> &Filas)
{
    // A row half typed is dropped first, so that it does not get mixed with the new proposal.
    if (Editando())
        Temporal->Cancel();
    Temporal->EmptyTable();
    // While this is set, TemporalBeforePost does not validate, TemporalNewRecord suggests no
    // amount and DSTemporalDataChange looks up no titles.
    cargando_ = true;
    for (const TFilaRepartoAnalitica &fila : Filas) {
        Temporal->Append();
        Temporal->FieldByName(QStringLiteral("CuentaAnalitica"))->SetAsString(fila.CuentaAnalitica);
        Temporal->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(fila.Importe);
        // Overwrites the default type that TemporalNewRecord has just put in the new row.
        Temporal->FieldByName(QStringLiteral("Tipo"))->SetAsString(fila.Tipo);
        Temporal->FieldByName(QStringLiteral("CuentaRefleja"))->SetAsString(fila.CuentaRefleja);
        Temporal->Post();
    }
    cargando_ = false;
    // Moving to the first row comes after the flag is cleared, so the data change event can fill
    // the titles for that row.
    Temporal->First();
    // With no sender the option is not toggled; its current state is only applied to the grid
    // again.
    SeleccionMultipleClick(nullptr);
    SetActiveControl(pbConforme);
}

void TfCONTIANA::InicializaDatos()
{
    // The values go in by position, so their order must match the fields of the structure the
    // proposal function takes. InicializaDatosCC passes the same six.
    Proponer(PropuestaRepartoAnalitica(
        {ImporteOrigen, EsDelDebe, TipoRepartoAnalitica, CodigoCuenta, NumeroDocumento, DBNameTablaSQL}));
}

void TfCONTIANA::InicializaDatosCC()
{
    Proponer(PropuestaRepartoCentrosCoste(
        {ImporteOrigen, EsDelDebe, TipoRepartoAnalitica, CodigoCuenta, NumeroDocumento, DBNameTablaSQL}));
}

QList<TFilaRepartoAnalitica> TfCONTIANA::Filas() const
{
    QList<TFilaRepartoAnalitica> filas;
    // Walks the table with its own cursor, so despite being const this leaves Temporal at its end
    // and not on the row where it was.
    for (Temporal->First(); !Temporal->Eof(); Temporal->Next())
        filas.append({TextoCampo(Temporal, "CuentaAnalitica"),
                      Temporal->FieldByName(QStringLiteral("Importe"))->AsCurrency(), TextoCampo(Temporal, "Tipo"),
                      TextoCampo(Temporal, "CuentaRefleja")});
    return filas;
}

void TfCONTIANA::TemporalBeforePost(TDataSet *)
{
    // The amount is left empty because this check covers the accounts and the type. The total is
    // looked at in pbConformeClick, and just for cost centres.
    const TFilaRepartoAnalitica fila{TextoCampo(Temporal, "CuentaAnalitica"),
                                     {},
                                     TextoCampo(Temporal, "Tipo"),
                                     TextoCampo(Temporal, "CuentaRefleja")};
    // Proposed rows go in without validation, so a proposal never stops halfway on a warning box.
    // They are not checked until the user edits and posts them.
    if (!cargando_) {
        const QString aviso = AvisoFilaReparto(fila, CentrosCoste(), {}, DBNameTablaSQL);
        if (!aviso.isEmpty()) {
            MensajeAviso(aviso);
            // Abort raises EAbort, which stops the post and keeps the row in edit. pbConformeClick
            // relies on this to stay open.
            Abort();
        }
    }
    // Done for proposed rows too, as they arrive without a description.
    Temporal->FieldByName(QStringLiteral("DescripcionCCoste"))
        ->SetAsString(DescripcionCuentaReparto(fila.CuentaAnalitica, CentrosCoste(), DBNameTablaSQL));
}

void TfCONTIANA::TemporalNewRecord(TDataSet *)
{
    Temporal->FieldByName(QStringLiteral("Tipo"))->SetAsString(QStringLiteral("Directo"));
    if (cargando_)
        return;
    // Adds up the Importe column of the table. Without ModuloDatos the sum counts as zero and the
    // whole amount is suggested.
    const Decimal repartido = ModuloDatos
                                  ? ModuloDatos->SumaColumnaTablaExacta(Temporal, QStringLiteral("CuentaAnalitica"), {},
                                                                        QStringLiteral("Importe"))
                                  : Decimal();
    // With 100 to distribute and rows of 60 and 25, the new row starts with 15. Once the rows
    // reach the total, no amount is filled in.
    if (ImporteOrigen > repartido)
        Temporal->FieldByName(QStringLiteral("Importe"))->SetAsCurrency(ImporteOrigen - repartido);
}

void TfCONTIANA::DSTemporalDataChange(TComponent *)
{
    // The titles are hidden for cost centres, and during a load they would be looked up again for
    // each row added.
    if (CentrosCoste() || cargando_ || !Temporal->Active())
        return;
    TituloCuentaAnalitica->SetCaption(
        DescripcionCuentaReparto(TextoCampo(Temporal, "CuentaAnalitica"), false, DBNameTablaSQL));
    TituloCuentaRefleja->SetCaption(
        DescripcionCuentaReparto(TextoCampo(Temporal, "CuentaRefleja"), false, DBNameTablaSQL));
}

void TfCONTIANA::DBGrid1ColExit(TComponent *)
{
    if (!Editando())
        return;
    const TField *columna = DBGrid1->SelectedField();
    const QString nombre = columna ? columna->FieldName() : QString();
    // For cost centres the account is the only column checked on leaving, since type and reflected
    // account are not shown.
    if (nombre.isEmpty() || (CentrosCoste() && nombre != u"CuentaAnalitica"))
        return;
    // Passing the column name asks about that column, while TemporalBeforePost passes an empty one
    // to check the row as a whole. A row can thus pass here and still be refused on posting.
    const QString aviso = AvisoFilaReparto({TextoCampo(Temporal, "CuentaAnalitica"),
                                            {},
                                            TextoCampo(Temporal, "Tipo"),
                                            TextoCampo(Temporal, "CuentaRefleja")},
                                           CentrosCoste(), nombre, DBNameTablaSQL);
    if (!aviso.isEmpty()) {
        MensajeAviso(aviso);
        Abort();
    }
    // Refreshes the titles by hand for the value just typed, before the row is posted. The handler
    // ignores its sender, so null will do.
    DSTemporalDataChange(nullptr);
}

void TfCONTIANA::DBGrid1DblClick(TComponent *)
{
    const TField *columna = DBGrid1->SelectedField();
    const QString nombre = columna ? columna->FieldName() : QString();
    const bool cc = CentrosCoste();
    // A search opens on the account column, and on the reflected account when cost centres are not
    // in use. A double click elsewhere does nothing.
    if (nombre != u"CuentaAnalitica" && (cc || nombre != u"CuentaRefleja"))
        return;
    IBusquedaDatos *busqueda = BusquedaDatos();
    const QVariant elegido =
        busqueda ? busqueda->BuscarDato(cc ? QStringLiteral("CCOSTE") : QStringLiteral("CUENTA"), 0, {}) : QVariant();
    // A search closed without a choice, or no search service at all, leaves the row as it was and
    // out of edit mode.
    if (elegido.isNull() || elegido.toStringList().isEmpty())
        return;
    Temporal->Edit();
    // The first element of the result is taken as the code. The row stays in edit, so the code is
    // validated when the row is posted.
    Temporal->FieldByName(nombre)->SetAsString(elegido.toStringList().first());
}

void TfCONTIANA::SeleccionMultipleClick(TComponent *Sender)
{
    // Switching makes the grid read-only, which would leave a row open that the user could no
    // longer edit.
    if (Editando()) {
        MensajeAviso(QStringLiteral("¡Debe grabar o cancelar la edición previamente!"));
        return;
    }
    if (Sender)
        SeleccionMultiple->SetChecked(!SeleccionMultiple->Checked());
    const bool multiple = SeleccionMultiple->Checked();
    TDBGridOptions opciones = DBGrid1->Options();
    // Selecting several rows and editing cells exclude each other: the first two options follow
    // the menu mark and dgEditing takes its opposite.
    opciones.setFlag(dgMultiSelect, multiple);
    opciones.setFlag(dgRowSelect, multiple);
    opciones.setFlag(dgEditing, !multiple);
    DBGrid1->SetOptions(opciones);
    DBGrid1->SetReadOnly(multiple);
}

void TfCONTIANA::PopupMenu1Popup(TComponent *)
{
    // The caption announces what InicializarRepartoClick will do next: from "Manual" it goes over
    // to "Documento". The two conditions must be changed together.
    InicializarReparto->SetCaption(!CentrosCoste() && TipoRepartoAnalitica == u"Manual"
                                       ? QStringLiteral("&Inicializar el Reparto por Documento")
                                       : QStringLiteral("&Inicializar el Reparto Original"));
}

void TfCONTIANA::InicializarRepartoClick(TComponent *)
{
    if (CentrosCoste()) {
        InicializaDatosCC();
        return;
    }
    // Any type other than "Manual" turns into "Manual", so repeated clicks alternate between the
    // two. The change comes before InicializaDatos because the proposal is calculated from it.
    TipoRepartoAnalitica = TipoRepartoAnalitica == u"Manual" ? QStringLiteral("Documento") : QStringLiteral("Manual");
    InicializaDatos();
}

void TfCONTIANA::pbCancelarClick(TComponent *)
{
    // The form stays open: the rows are calculated again with the type in force, which
    // InicializarRepartoClick may have changed.
    if (CentrosCoste())
        InicializaDatosCC();
    else
        InicializaDatos();
}

void TfCONTIANA::pbSalirClick(TComponent *)
{
    if (Editando())
        Temporal->Cancel();
    // Emptied before closing, so Filas returns nothing after this exit.
    Temporal->EmptyTable();
    SetModalResult(mrCancel);
}

void TfCONTIANA::pbConformeClick(TComponent *)
{
    // A row still being typed is posted first, otherwise it would be missing from the sum and from
    // Filas.
    if (Editando()) {
        try {
            Temporal->Post();
        } catch (const EAbort &) {
            // The row was refused and the user has already seen the reason, so the form stays open
            // without a second message. Other exceptions go on to the caller.
            return;
        }
    }
    if (CentrosCoste()) {
        Decimal suma;
        for (const TFilaRepartoAnalitica &fila : Filas())
            suma += fila.Importe;
        // With 100 to distribute and rows adding up to 85, the difference is -15 and the form
        // stays open. Analytic accounts are accepted without this comparison.
        if (!EsCero(suma - ImporteOrigen)) {
            MensajeAviso(QStringLiteral("¡La suma de importes no coincide con el importe a repartir!"));
            return;
        }
    }
    SetModalResult(mrOk);
}

} // namespace qvn
