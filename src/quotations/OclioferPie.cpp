// The quotation form's footer pages of its own: "Stocks", the figures of the
// current line's article, and "Márgenes", the header's margin code (only
// margins for quotations are offered), the sum of its margin rows, which the
// quotation's total includes, and the button that opens those rows
// ("fOCLIMAUX") after offering to build them from the margin code.
#include "Oclimaux.h"
#include "Ocliofer.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/HojaStocks.h>

namespace qvn {

// Adds the form's own controls and handlers to the footer pages. If the "PagStocks" page does not
// exist, hojaStocks_ stays null and MostrarStocksLinea does nothing.
void TfOCLIOFER::CrearPaginasPie()
{
    if (TTabSheet *stocks = Pagina(QStringLiteral("PagStocks")))
        hojaStocks_ = std::make_unique<THojaStocks>(*this, stocks);
    Table2->SetAfterScroll([this](TDataSet *) { MostrarStocksLinea(); });
    PageControl1->SetOnChange([this](TComponent *Sender) { PageControl1Change(Sender); });

    // The list of margins reads their type too, to offer those of quotations only.
    if (auto *margenes = dynamic_cast<TQVNTable *>(FindComponent(QStringLiteral("TablaDescripcionMargen")))) {
        new TField(this, margenes, QStringLiteral("Tipo"), TFieldType::ftString, 20);
        // Spaces around the type are ignored, so "Oferta  " is accepted, while a blank or any
        // other type is hidden.
        margenes->SetOnFilterRecord([](TDataSet *DataSet, bool &Accept) {
            Accept = DataSet->FieldByName(QStringLiteral("Tipo"))->AsString().trimmed() == u"Oferta";
        });
        // The filter handler has no effect until filtering is switched on.
        margenes->SetFiltered(true);
    }
    TTabSheet *pagina = Pagina(QStringLiteral("PagMargenes"));
    // The row starts where the page's existing controls end. The offsets centre three different
    // heights on one line: with y at 40, the label spans 43 to 60, the box 40 to 63 and the button
    // 39 to 64.
    const int y = FinPagina(QStringLiteral("PagMargenes"));
    Etiqueta(pagina, QStringLiteral("ImporteMargenes"), TBounds{8, y + 3, 150, 17}, QStringLiteral("Importe Márgenes"));
    EditImporteMargenes =
        Add<TLabel>(pagina, QStringLiteral("EditImporteMargenes"), TBounds{170, y, 110, 23}, [](TLabel &l) {
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
        });
    pbAccederA_Margenes = Add<TSpeedButton>(
        pagina, QStringLiteral("pbAccederA_Margenes"), TBounds{288, y - 1, 100, 25}, [this](TSpeedButton &b) {
            b.SetCaption(QStringLiteral("Márgenes..."));
            b.SetHint(QStringLiteral("Acceso a los Márgenes de la Oferta"));
            b.SetOnClick([this](TComponent *Sender) { pbAccederA_MargenesClick(Sender); });
        });
}

// Shows the stocks only while their page is in front and there is a line, counting one being typed
// into an empty table. In all other cases an empty article is passed.
void TfOCLIOFER::MostrarStocksLinea()
{
    if (!hojaStocks_)
        return;
    const bool visible = PageControl1->ActivePage() == Pagina(QStringLiteral("PagStocks")) && Table2->Active() &&
                         !(Table2->IsEmpty() && !Editando(Table2));
    hojaStocks_->Mostrar(visible ? Table2->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() : QString());
}

// The "Stocks" page shows the line as posted: the line being edited is posted first.
void TfOCLIOFER::PageControl1Change(TComponent *)
{
    if (PageControl1->ActivePage() != Pagina(QStringLiteral("PagStocks")))
        return;
    if (Editando(Table2))
        GrabarDatos(Table2);
    // Changing the page does not scroll Table2, so its handler would not refresh the figures; they
    // are asked for here.
    MostrarStocksLinea();
}

// Without a margin code the amount is zero, even if margin rows remain stored for the document.
Decimal TfOCLIOFER::ImporteMargenes() const
{
    if (Table1->FieldByName(QStringLiteral("CodigoMargen"))->AsString().trimmed().isEmpty())
        return {};
    return TotalMargenesRutaAuxiliar(CampoClave()->AsString());
}

// Opens the margin rows for a quotation that is already stored. A header being inserted is turned
// away, and pending changes are posted first so that the margin code read is the saved one.
void TfOCLIOFER::pbAccederA_MargenesClick(TComponent *)
{
    if (!Table1->Active() || Table1->IsEmpty() || Table1->State() == TDataSetState::dsInsert)
        return;
    if (Editando(Table1))
        GrabarDatos(Table1);
    const QString margen = Table1->FieldByName(QStringLiteral("CodigoMargen"))->AsString().trimmed();
    // Still being in edit here means the post did not go through, so nothing is opened.
    if (margen.isEmpty() || Editando(Table1))
        return;
    const QString numero = CampoClave()->AsString();
    // Starts as false so that a failed query counts as having rows, and no generation is offered
    // on a doubtful answer.
    bool sinFilas = false;
    try {
        sinFilas =
            bd::Filas(QStringLiteral("SELECT TOP 1 Linea FROM MARGNAUX WHERE NumeroDocumento = ?"), {numero}).isEmpty();
    } catch (const std::exception &) {
    }
    // The offer is made only when no rows exist, so existing ones are not generated again. "NO" is
    // the default and only "SI" generates.
    if (sinFilas) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("¿Desea actualizar los márgenes de la ruta auxiliar?"), QStringLiteral("NO"),
                            respuesta);
        if (respuesta == u"SI")
            GenerarMargenesAuxiliares(margen, numero);
    }
    const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fOCLIMAUX"));
    if (!clase)
        return;
    // Filled before the form is created, so its data is in place from the start.
    MargenesOferta() = {
        CampoClave()->AsInteger(),
        margen,
        Table1->FieldByName(QStringLiteral("DescripcionMargen"))->AsString(),
        {TotalesOferta.Subtotal, TotalesOferta.BaseImponible, TotalesOferta.Impuestos, TotalesOferta.TotalOferta}};
    TForm *form = clase(this);
    {
        // Frees the form on leaving the block, even if ShowModal throws.
        const auto liberar = OnScopeExit([form] { form->Free(); });
        form->ShowModal();
    }
    // The margins may have changed in the form, so the header is read again before the totals are
    // shown.
    TModuloDatos::RefrescarTabla(Table1);
    MostrarTotales();
}

} // namespace qvn
