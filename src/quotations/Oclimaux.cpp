/*
 * Shows and recalculates the margin rows of one quotation. The caller fills the shared
 * MargenesOferta() record and the form copies it into datos_ when created; the grid's range, the
 * document number of new rows, the recalculation and the footer total all take their values from
 * that copy. Expressions are edited in the grid, while CalcularMargenesDocumento works by document
 * number, after which the table is refreshed and the total read again.
 */
#include "Oclimaux.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/lists/Geneexpr.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/DBGrids.h>
#include <platform/ui/StdCtrls.h>

#include <memory>

namespace qvn {

namespace {

// Three sections, for positive, negative and zero values: 1234.5 shows with grouped thousands and
// two decimals, -3 keeps its sign and 0 shows as nothing.
const char *const FormatoResultado = "#,##0.00;-#,##0.00;##";

} // namespace

// One record for the whole program, created on the first call. The form's destructor clears only
// its two texts; the number and totals stay until a caller overwrites them.
TMargenesOferta &MargenesOferta()
{
    static TMargenesOferta datos;
    return datos;
}

TDeclaracionMaestro DeclaracionMargenesOferta()
{
    return TMaestro("fOCLIMAUX", "MARGNAUX", "Márgenes de Oferta")
        .Rejilla()
        .Tamano(640, 420)
        .Clave("NumeroDocumento", "Linea")
        .Columna("NumeroDocumento", "N.Oferta", {.Ancho = 8})
        .Columna("Linea", "Línea", {.Ancho = 5})
        .Columna("Descripcion", "Descripción", {.Ancho = 30})
        .Columna("Variable", "Variable", {.Formato = "#,###.##;-#,###.##;##", .Ancho = 10})
        .Columna("Expresion", "Expresión", {.Ancho = 30})
        .Columna("Resultado", "Resultado", {.Formato = FormatoResultado, .Ancho = 12});
}

const TMetaClass &TfOCLIMAUX::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfOCLIMAUX"), &TFormMaestro::StaticMetaClass())
                                       .Method(QStringLiteral("pbActualizarClick"), &TfOCLIMAUX::pbActualizarClick);
    return meta;
}

TfOCLIMAUX::TfOCLIMAUX(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // Shown modally over the quotation.
    SetFormStyle(TFormStyle::fsNormal);
    PanelOferta = Add<TPanel>(this, QStringLiteral("PanelOferta"), TAlign::alTop, [](TPanel &p) { p.SetHeight(36); });
    // mid(4) drops the leading "Edit", so the label of EditNumeroOferta is named NumeroOferta.
    // Each edit starts where its label ends: 160 + 114 = 274, and a width of 96 takes it to 370,
    // just short of the description at 374.
    const auto caja = [this](const char *Nombre, const char *Titulo, int x, int AnchoEtiqueta, int Ancho) {
        Etiqueta(PanelOferta, QString::fromLatin1(Nombre).mid(4), TBounds{x, 9, AnchoEtiqueta, 17},
                 QString::fromUtf8(Titulo));
        return Add<TEdit>(PanelOferta, QString::fromLatin1(Nombre), TBounds{x + AnchoEtiqueta, 6, Ancho, 23},
                          [](TEdit &e) { e.SetReadOnly(true); });
    };
    EditNumeroOferta = caja("EditNumeroOferta", "N.Oferta", 8, 62, 80);
    EditCodigoMargen = caja("EditCodigoMargen", "Código Margen", 160, 114, 96);
    EditDescripcionMargen = Add<TEdit>(PanelOferta, QStringLiteral("EditDescripcionMargen"), TBounds{374, 6, 250, 23},
                                       [](TEdit &e) { e.SetReadOnly(true); });
    PanelTotal = Add<TPanel>(this, QStringLiteral("PanelTotal"), TAlign::alBottom, [](TPanel &p) { p.SetHeight(34); });
    pbActualizar =
        Add<TSpeedButton>(PanelTotal, QStringLiteral("pbActualizar"), TBounds{8, 5, 150, 25}, [this](TSpeedButton &b) {
            b.SetCaption(QStringLiteral("Actualizar márgenes"));
            b.SetHint(QStringLiteral("Actualizar márgenes"));
            b.SetOnClick([this](TComponent *Sender) { pbActualizarClick(Sender); });
        });
    Etiqueta(PanelTotal, QStringLiteral("TotalMargenes"), TBounds{380, 9, 100, 17}, QStringLiteral("Total Margen:"));
    EditTotalMargenes =
        Add<TLabel>(PanelTotal, QStringLiteral("EditTotalMargenes"), TBounds{482, 6, 140, 23}, [](TLabel &l) {
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
            l.setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        });
    // The column is found by field name, not position, so reordering the declaration does not move
    // the button. Its click arrives at DBGrid1EditButtonClick.
    for (int i = 0; i < DBGrid1->Columns().Count(); ++i)
        if (DBGrid1->Columns().Items(i)->FieldName() == u"Expresion")
            DBGrid1->Columns().Items(i)->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
    DBGrid1->SetOnEditButtonClick([this](TComponent *Sender) { DBGrid1EditButtonClick(Sender); });
    Table1->SetOnNewRecord([this](TDataSet *DataSet) { Table1NewRecordMargen(DataSet); });
    // Any row may be edited whatever column is current: typing into the key is refused key by key.
    Table1->SetBeforeEdit([](TDataSet *) {});
    SetOnCreate([this](TComponent *Sender) { FormCreateMargenes(Sender); });
}

TfOCLIMAUX::~TfOCLIMAUX()
{
    MargenesOferta().CodigoMargenOferta.clear();
    MargenesOferta().DescripcionMargenOferta.clear();
}

QString TfOCLIMAUX::Documento() const
{
    return QString::number(datos_.NumeroOfertaMargenes);
}

void TfOCLIMAUX::FormCreateMargenes(TComponent *Sender)
{
    // The copy comes first because Documento() reads it, and the inherited FormCreate runs before
    // the range is set because the range needs an open table.
    datos_ = MargenesOferta();
    EditNumeroOferta->SetText(Documento());
    EditCodigoMargen->SetText(datos_.CodigoMargenOferta);
    EditDescripcionMargen->SetText(datos_.DescripcionMargenOferta);
    FormCreate(Sender);
    // Only the quotation's own rows: its lines' ("1250/3") never show.
    if (Table1->Active())
        Table1->SetRange({Documento()}, {Documento()});
    MostrarTotalMargenes();
    if (pbSalir)
        pbSalir->SetFocus();
}

void TfOCLIMAUX::Table1NewRecordMargen(TDataSet *DataSet)
{
    // The document number goes in first, so that the general new-record handler and the line
    // counter find the row already tied to its quotation. Without ModuloDatos no line number is
    // assigned here.
    Table1->FieldByName(QStringLiteral("NumeroDocumento"))->SetAsString(Documento());
    Table1NewRecord(DataSet);
    // The row after the document's highest.
    if (ModuloDatos)
        Table1->FieldByName(QStringLiteral("Linea"))->SetAsInteger(ModuloDatos->ContadorLinea(Table1, 1, -1, -1));
}

void TfOCLIMAUX::DBGrid1EditButtonClick(TComponent *)
{
    std::unique_ptr<TfGENEEXPR> generador(TForm::Create<TfGENEEXPR>(nullptr));
    generador->ListaVariables = {QStringLiteral("VARIABLE"), QStringLiteral("Subtotal"),
                                 QStringLiteral("BaseImponible"), QStringLiteral("Impuestos"),
                                 QStringLiteral("TotalOferta")};
    if (generador->ShowModal() != mrOk || generador->Expresion.isEmpty())
        return;
    try {
        // The row is left in edit state and not posted here, so pbActualizarClick still discards
        // the new expression if it runs before the row is posted.
        Table1->Edit();
        Table1->FieldByName(QStringLiteral("Expresion"))->SetAsString(generador->Expresion);
    } catch (const std::exception &) {
        // A row that cannot be edited keeps its expression.
    }
}

void TfOCLIMAUX::pbActualizarClick(TComponent *)
{
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¿ Desea actualizar los márgenes ?"), QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    // Pending changes are dropped, not saved: a row being edited is recalculated with its stored
    // expression.
    if (Table1->State() != TDataSetState::dsBrowse)
        Table1->Cancel();
    // These are the totals handed over when the form was created; they are not read again from the
    // quotation.
    const TTotalesMargenes totales = datos_.Totales;
    CalcularMargenesDocumento(Documento(),
                              [&totales](const Decimal &Variable) { return VariablesOferta(Variable, totales); });
    // The calculation received only the document number, not the grid's table, so the grid has to
    // be refreshed to show the new results.
    TModuloDatos::RefrescarTabla(Table1);
    MostrarTotalMargenes();
}

void TfOCLIMAUX::MostrarTotalMargenes()
{
    EditTotalMargenes->SetCaption(
        DisplayFloat(QString::fromLatin1(FormatoResultado), TotalMargenesRutaAuxiliar(Documento())));
}

} // namespace qvn
