/*
 * Shows one delivery note found by its number, takes package counts for its lines or for the whole
 * note, and opens the label listing for it. The constructor joins two tables as master and detail,
 * so moving Albaran to a note is what changes the lines in the grid. A posted line goes to
 * LAlbaranAfterPost, which adds up the lines again and stores the sum in the header; leaving the
 * header's package box stores its count through the same GrabarBultos. Note numbers pass between
 * forms in global variables: one is read and zeroed on creation, a pair is set before the listing
 * opens.
 */
#include "Facteenv.h"

#include "Factleen.h"

#include <genew/core/AperturaTablas.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosRejilla.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>
#include <sales/DocumentosAlbaran.h>

#include <QApplication>

#include <optional>

namespace qvn {

const TMetaClass &TfFACTEENV::StaticMetaClass()
{
    // Built once, on the first call. The handlers can then be found by the names given here, so
    // renaming a method means changing its text too.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfFACTEENV"), &TForm::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfFACTEENV::FormCreate)
            .Method(QStringLiteral("pbAplicarClick"), &TfFACTEENV::pbAplicarClick)
            .Method(QStringLiteral("pbSalirClick"), &TfFACTEENV::pbSalirClick)
            .Method(QStringLiteral("pbImprimir_EtiquetasClick"), &TfFACTEENV::pbImprimir_EtiquetasClick)
            .Method(QStringLiteral("EditNumeroBultosExit"), &TfFACTEENV::EditNumeroBultosExit);
    return meta;
}

TfFACTEENV::TfFACTEENV(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fFACTEENV"))
{
    SetCaption(QStringLiteral("Etiquetas de Envío"));
    SetClientSize(720, 440);
    // Lets the form see keys before the focused control, which the OnKeyDown and OnKeyPress
    // handlers set at the end depend on.
    SetKeyPreview(true);
    SetFormStyle(TFormStyle::fsMDIChild);

    Albaran = Add<TQVNTable>(QStringLiteral("Albaran"), [](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("ALBARAN"));
    });
    DataSource1 =
        Add<TQVNDataSource>(QStringLiteral("DataSource1"), [this](TQVNDataSource &d) { d.SetDataSet(Albaran); });
    // Follows the current record of DataSource1 through NumeroAlbaran, so no code here has to
    // filter the lines by note.
    LAlbaran = Add<TQVNTable>(QStringLiteral("LAlbaran"), [this](TQVNTable &t) {
        t.SetDatabaseName(AliasDatabase);
        t.SetTableName(QStringLiteral("LALBARAN"));
        t.SetMasterSource(DataSource1);
        t.SetMasterFields(QStringLiteral("NumeroAlbaran"));
    });
    DataSource2 = Add<TQVNDataSource>(QStringLiteral("DataSource2"), [this](TQVNDataSource &d) {
        d.SetDataSet(LAlbaran);
        d.SetAutoEdit(true);
    });
    // Only the packages change: the header's shown read-only, a line's other columns too.
    Albaran->SetAfterOpen([](TDataSet *DataSet) {
        // FindField answers null for a column the table lacks, and that column is then skipped.
        for (const char *campo : {"NumeroBultos", "PesoNeto", "PesoBruto"})
            if (TField *f = DataSet->FindField(QLatin1String(campo)))
                f->SetDisplayFormat(QStringLiteral("#,###.##"));
    });
    LAlbaran->SetAfterOpen([](TDataSet *DataSet) {
        for (TField *f : DataSet->FieldList()) {
            f->SetReadOnly(f->FieldName() != u"NumeroBultos");
            if (f->FieldName() == u"Cantidad" || f->FieldName() == u"NumeroBultos")
                f->SetDisplayFormat(QStringLiteral("#,###.##"));
        }
    });
    // Abort raises the silent exception, which stops the insert or delete before it starts: the
    // grid can change lines but neither add nor drop them.
    LAlbaran->SetBeforeInsert([](TDataSet *) { Abort(); });
    LAlbaran->SetBeforeDelete([](TDataSet *) { Abort(); });
    LAlbaran->SetAfterPost([this](TDataSet *DataSet) { LAlbaranAfterPost(DataSet); });

    auto *cabecera =
        Add<TPanel>(this, QStringLiteral("PanelCabecera"), TAlign::alTop, [](TPanel &p) { p.SetHeight(96); });
    const auto etiqueta = [&](const char *Nombre, const char *Texto, int x, int y) {
        Add<TLabel>(cabecera, QStringLiteral("Label") + QLatin1String(Nombre), TBounds{x, y + 3, 80, 17},
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
    };
    etiqueta("NumeroAlbaran", "Nº Albarán", 8, 8);
    EditNumeroAlbaran = Add<TEdit>(cabecera, QStringLiteral("EditNumeroAlbaran"), TBounds{90, 8, 90, 23},
                                   [](TEdit &e) { e.setAlignment(Qt::AlignRight); });
    // One row for each header field. An empty Titulo makes no label, as for the customer's name,
    // which stands right after the code.
    const struct
    {
        const char *Campo, *Nombre, *Titulo;
        int xEtiqueta, xEdit, y, Ancho;
    } campos[] = {
        {"Fecha", "EditFechaAlbaran", "Fecha", 196, 250, 8, 90},
        {"CodigoCliente", "EditCodigoCliente", "Cliente", 352, 410, 8, 70},
        {"Nombre", "EditNombre", "", 0, 486, 8, 226},
        {"SuPedido", "EditSuPedido", "Su Pedido", 8, 90, 36, 170},
        {"NumeroBultos", "EditNumeroBultos", "Nº Bultos", 270, 340, 36, 80},
        {"TipoEmbalaje", "EditTipoEmbalaje", "T.Embalaje", 430, 510, 36, 202},
        {"PesoNeto", "EditPesoNeto", "P.Neto", 8, 90, 64, 90},
        {"PesoBruto", "EditPesoBruto", "P.Bruto", 196, 250, 64, 90},
    };
    for (const auto &c : campos) {
        if (*c.Titulo)
            etiqueta(c.Nombre, c.Titulo, c.xEtiqueta, c.y);
        auto *edit =
            Add<TDBEdit>(cabecera, QString::fromLatin1(c.Nombre), TBounds{c.xEdit, c.y, c.Ancho, 23}, [&](TDBEdit &e) {
                e.SetDataSource(DataSource1);
                e.SetDataField(QLatin1String(c.Campo));
                // qstrcmp answers 0 for equal texts, so this is true for each field but
                // NumeroBultos.
                e.SetReadOnly(qstrcmp(c.Campo, "NumeroBultos") != 0);
            });
        // Only this box is kept in a member: its exit handler is set below and cleared in the
        // destructor.
        if (qstrcmp(c.Campo, "NumeroBultos") == 0)
            EditNumeroBultos = edit;
    }
    EditNumeroBultos->SetOnExit([this](TComponent *S) { EditNumeroBultosExit(S); });

    auto *control =
        Add<TPanel>(this, QStringLiteral("PanelControl"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(33); });
    const auto boton = [&](const char *Nombre, const char *Texto, const char *Ayuda, int x,
                           std::function<void(TComponent *)> Click) {
        return Add<TButton>(control, QLatin1String(Nombre), TBounds{x, 4, 90, 25}, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetOnClick(std::move(Click));
        });
    };
    pbAplicar = boton("pbAplicar", "&Aplicar", "Aplicar el rango seleccionado", 4,
                      [this](TComponent *S) { pbAplicarClick(S); });
    pbImprimir_Etiquetas = boton("pbImprimir_Etiquetas", "&Etiquetas", "Listar las etiquetas", 98,
                                 [this](TComponent *S) { pbImprimir_EtiquetasClick(S); });
    pbSalir = boton("pbSalir", "&Salir", "&Salir", 192, [this](TComponent *S) { pbSalirClick(S); });

    auto *pie = Add<TPanel>(this, QStringLiteral("PanelPie"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(30); });
    Add<TLabel>(pie, QStringLiteral("LabelTotales"), TBounds{8, 7, 200, 17},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Totales......................")); });
    const auto total = [&](const char *Nombre, int x) {
        return Add<TLabel>(pie, QLatin1String(Nombre), TBounds{x, 3, 110, 23}, [](TLabel &l) {
            l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        });
    };
    EditTotalCantidad = total("EditTotalCantidad", 460);
    EditTotalBultos = total("EditTotalBultos", 576);

    DBGrid1 = Add<TQVNDBGrid>(this, QStringLiteral("DBGrid1"), TAlign::alClient, [this](TQVNDBGrid &g) {
        g.SetDataSource(DataSource2);
        g.SetOptions(dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs | dgEditing |
                     dgAlwaysShowSelection);
    });
    // Each text line gives a column's title, field and width.
    AgregarColumnasDBGrid(QStringLiteral("Lin,Linea,35\nAS,CodigoAlmacenSalida,35\nArtículo,CodigoArticulo,110\n"
                                         "Descripción,Descripcion,250\nCantidad,Cantidad,100\n"
                                         "Nº Bultos,NumeroBultos,100"),
                          DBGrid1);

    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnClose([this](TComponent *Sender, TCloseAction &Action) { FormClose(Sender, Action); });
    SetOnKeyDown([this](TComponent *, Word &Key, TShiftState Shift) { FormKeyDownStandard(this, Key, Shift); });
    SetOnKeyPress([this](TComponent *, QChar &Key) { FormKeyPressStandard(this, Key); });
}

TfFACTEENV::~TfFACTEENV()
{
    // With both handlers cleared, a focus change or a post while the children are torn down cannot
    // call into a form that is half gone.
    EditNumeroBultos->SetOnExit(nullptr);
    LAlbaran->SetAfterPost(nullptr);
}

void TfFACTEENV::FormCreate(TComponent *)
{
    // The tables must be open first, as MostrarAlbaran returns at once on a closed Albaran.
    AbrirTablasForm(this);
    // The number is used once and zeroed, so a later opening does not inherit it. With 0 the box
    // stays empty and the note the table opened on is shown.
    if (NumeroAlbaranEtiquetasEnvio != 0) {
        EditNumeroAlbaran->SetText(QString::number(NumeroAlbaranEtiquetasEnvio));
        NumeroAlbaranEtiquetasEnvio = 0;
    }
    pbImprimir_Etiquetas->SetFocus();
    MostrarAlbaran();
}

void TfFACTEENV::FormClose(TComponent *, TCloseAction &Action)
{
    // caFree destroys the form on closing instead of hiding it.
    Action = TCloseAction::caFree;
}

// Checks the text for pbAplicarClick only. FormCreate calls MostrarAlbaran without it, so that
// method copes by itself with a text that is no number.
bool TfFACTEENV::ParametrosCorrectos()
{
    return EsEnteroValido(EditNumeroAlbaran->Text(), QStringLiteral("Nº Albarán"));
}

void TfFACTEENV::pbAplicarClick(TComponent *)
{
    if (ParametrosCorrectos())
        MostrarAlbaran();
}

void TfFACTEENV::pbSalirClick(TComponent *)
{
    Close();
}

// A number that matches no note, or none, leaves the note shown as it was.
void TfFACTEENV::MostrarAlbaran()
{
    if (!Albaran->Active())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto cursor = OnScopeExit([] { QApplication::restoreOverrideCursor(); });
    // Kept before the search so that a failed one can go back; an empty table leaves it invalid
    // and there is nothing to go back to.
    const QVariant mostrado =
        Albaran->IsEmpty() ? QVariant() : Albaran->FieldByName(QStringLiteral("NumeroAlbaran"))->Value();
    Albaran->CancelRange();
    bool ok = false;
    const qint64 numero = EditNumeroAlbaran->Text().trimmed().toLongLong(&ok);
    // With note 320 shown and 500 typed, a missing 500 fails the first FindKey and the second
    // returns to 320. A text that does not convert skips the first search.
    if ((!ok || !Albaran->FindKey({numero})) && mostrado.isValid())
        Albaran->FindKey({mostrado});
    // CalcularTotales walks through the lines, and the grid would scroll along without this. The
    // guard turns the controls on again on each way out.
    LAlbaran->DisableControls();
    const auto liberar = OnScopeExit([this] { LAlbaran->EnableControls(); });
    CalcularTotales();
    // The sum leaves the cursor past the last line.
    LAlbaran->First();
}

void TfFACTEENV::CalcularTotales()
{
    // Moves the cursor of LAlbaran to its end, so callers disable the controls and set the
    // position again. A null or unconvertible value counts as 0: lines with 3, null and 2 packages
    // give 5. A closed table gives 0 for both sums.
    Decimal cantidad;
    SumaBultosLineas = Decimal();
    if (LAlbaran->Active())
        for (LAlbaran->First(); !LAlbaran->Eof(); LAlbaran->Next()) {
            cantidad +=
                Decimal::FromVariant(LAlbaran->FieldByName(QStringLiteral("Cantidad"))->Value()).value_or(Decimal());
            SumaBultosLineas += Decimal::FromVariant(LAlbaran->FieldByName(QStringLiteral("NumeroBultos"))->Value())
                                    .value_or(Decimal());
        }
    const QString mascara = SesionAplicacion.PlantillasNumericas[1];
    EditTotalCantidad->SetCaption(DisplayFloat(mascara, cantidad) + u' ');
    EditTotalBultos->SetCaption(DisplayFloat(mascara, SumaBultosLineas) + u' ');
}

bool TfFACTEENV::GrabarBultos(const Decimal &Bultos)
{
    try {
        // Typing in the bound box has already put the table in edit state; only a call from the
        // lines' sum finds it browsing.
        if (Albaran->State() == TDataSetState::dsBrowse)
            Albaran->Edit();
        Albaran->FieldByName(QStringLiteral("NumeroBultos"))->SetAsBCD(Bultos);
        Albaran->Post();
        return true;
    } catch (const std::exception &) {
        // Takes the table out of edit state and brings back the stored count, so a refused change
        // does not linger in the header.
        if (Albaran->State() != TDataSetState::dsBrowse)
            Albaran->Cancel();
        MensajeAviso(QStringLiteral("¡ No se ha grabado el albarán !"));
        return false;
    }
}

void TfFACTEENV::LAlbaranAfterPost(TDataSet *)
{
    // The line's full key is read before the sum moves the cursor.
    const QVariantList posicion = {LAlbaran->FieldByName(QStringLiteral("NumeroAlbaran"))->Value(),
                                   LAlbaran->FieldByName(QStringLiteral("Linea"))->Value()};
    LAlbaran->DisableControls();
    // Runs last, even after an exception, and returns to the posted line once the sum and the
    // header's post are over.
    const auto liberar = OnScopeExit([this, posicion] {
        LAlbaran->EnableControls();
        LAlbaran->Locate(QStringLiteral("NumeroAlbaran;Linea"), QVariant(posicion));
    });
    // Must come before GrabarBultos, since it fills SumaBultosLineas. With lines of 2, 3 and 1
    // packages, changing the 3 to 5 stores 8 in the header.
    CalcularTotales();
    GrabarBultos(SumaBultosLineas);
}

// A count typed here stands against the lines' sum only until a line is posted. For lines adding
// up to 8, a typed 10 is stored, and the next posted line replaces it with the new sum.
void TfFACTEENV::EditNumeroBultosExit(TComponent *)
{
    if (!Albaran->Active() || Albaran->IsEmpty())
        return;
    // A blank count is no packages; a text that is not a number is refused and the stored count shown again.
    const QString texto = EditNumeroBultos->Text();
    // An empty optional means the text was refused; a blank text gives a real 0, which is stored.
    const std::optional<Decimal> bultos =
        texto.trimmed().isEmpty() ? Decimal() : NumeroValido(texto, QStringLiteral("Nº Bultos"));
    if (bultos)
        GrabarBultos(*bultos);
    else if (Albaran->State() != TDataSetState::dsBrowse)
        Albaran->Cancel();
}

void TfFACTEENV::pbImprimir_EtiquetasClick(TComponent *)
{
    if (!Albaran->Active() || Albaran->IsEmpty())
        return;
    // Both limits are the same note, so the listing covers just that one. They are set before the
    // listing form is created.
    AlbaranDesdeEtiquetasEnvio = AlbaranHastaEtiquetasEnvio =
        Albaran->FieldByName(QStringLiteral("NumeroAlbaran"))->AsInteger();
    TForm *listado = nullptr;
    LlamarPrograma(ClaseForm<TfFACTLEEN>(), listado, QStringLiteral("fFACTLEEN"), QStringLiteral("Create"));
}

} // namespace qvn
