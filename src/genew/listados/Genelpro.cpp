/*
 * Prints a generic listing of a dataset, as columns or as cards. The constructor creates the fixed
 * bands once; the controls for the fields are rebuilt at the start of each run, when the report's
 * before-print handler settles paper and totals and calls one of the two layout builders. While
 * the rows pass, the band and label handlers adjust fonts, alignment, sums and group headings. A
 * field's Tag ties it all together: it holds the print position, or TagOculto for a field left
 * out, and that position indexes the control arrays and ends the control names. Options must
 * therefore be set before the report starts.
 */
#include <genew/listados/Genelpro.h>

#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/listados/Geneprev.h>
#include <genew/listados/RestriccionesListado.h>
#include <genew/listados/ServiciosQR.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ServiciosPresentacion.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Formatting.h>

#include <cmath>

namespace qvn {

namespace {

// A field of this name counts only when it is the last of the dataset; it then carries print
// instructions for its row instead of data to list.
const QString Instrucciones = QStringLiteral("InstruccionesListado");

// Integer types are not included, so integer columns are aligned left, get no number template and
// are not summed, even when totals are asked for all columns.
bool EsDecimal(const TField *F)
{
    switch (F->DataType()) {
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
        return true;
    default:
        return false;
    }
}

// A plain blob is taken for a picture too: it gets an image control and no text label, which
// leaves its LBDetalle slot null.
bool EsImagen(const TField *F)
{
    return F->DataType() == TFieldType::ftGraphic || F->DataType() == TFieldType::ftBlob;
}

// Matters only for cards, where a memo is given NumeroLineasMemoFicha lines; in columns it is one
// more stretching label.
bool EsMemo(const TField *F)
{
    return F->DataType() == TFieldType::ftMemo || F->DataType() == TFieldType::ftWideMemo ||
           F->DataType() == TFieldType::ftFmtMemo;
}

// Sets size, weight and colour only; the family stays the one a default TQRFont has.
TQRFont Arial(double Tamano, bool Negrita = false, QColor Color = Qt::black)
{
    TQRFont F;
    F.Size = Tamano;
    F.Bold = Negrita;
    F.Color = Color;
    return F;
}

} // namespace

const TMetaClass &TfGENELPRO::StaticMetaClass()
{
    static const TMetaClass Meta = TMetaClass(QStringLiteral("TfGENELPRO"), &TForm::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfGENELPRO::FormCreate);
    return Meta;
}

// Widths here are those of upright A4 (750). AjustarPagina stretches or moves the ones that depend
// on the paper at each run, so a new full-width control has to be added there as well.
TfGENELPRO::TfGENELPRO(TComponent *AOwner) : TForm(AOwner, QStringLiteral("fGENELPRO"))
{
    // Both parameters are read once per form, so a later change is not seen by this instance. A
    // blank or non-numeric margin converts to 0, which AjustarPagina takes as "use the default".
    ListarRestricciones = ParametroGeneralListados(QStringLiteral("ListarRestricciones"));
    MargenIzquierdoImpresora = ParametroGeneralListados(QStringLiteral("MargenIzquierdoImpresora")).toDouble();
    QuickReport = Add<TQuickRep>(QStringLiteral("QuickReport"));
    QuickReport->Page().Orientation = TPrinterOrientation::poPortrait;
    TQRBuilder B(*QuickReport, this);
    PageHeader = B.Band(TQRBandType::rbPageHeader, QStringLiteral("PageHeader"), 99);
    TituloLogotipoEmpresa = B.Image(PageHeader, QStringLiteral("TituloLogotipoEmpresa"), {0, 0, 100, 75});
    TituloLogotipoEmpresa->SetCenter(true);
    QRTitulo = B.SysData(PageHeader, QStringLiteral("QRTitulo"), {0, 12, 750, 20}, TQRSysDataType::qrsReportTitle, {},
                         Qt::AlignHCenter);
    QRTitulo->SetFont(Arial(12, true, QColor(0, 128, 128)));
    TituloNombreEmpresa =
        B.Label(PageHeader, QStringLiteral("TituloNombreEmpresa"), {0, 32, 750, 17}, {}, Qt::AlignHCenter);
    TituloNombreEmpresa->SetFont(Arial(10, true));
    BandaCabeceraGrupo = B.Group(QStringLiteral("BandaCabeceraGrupo"), 32, {});
    BandaCabeceraGrupo->SetEnabled(false);
    SeparadorCabecera = B.Shape(BandaCabeceraGrupo, QStringLiteral("SeparadorCabecera"), {0, 26, 750, 4});
    BandaDetalle = B.Band(TQRBandType::rbDetail, QStringLiteral("BandaDetalle"), 15);
    BordeBandaDetalle =
        B.Shape(BandaDetalle, QStringLiteral("BordeBandaDetalle"), {0, 2, 748, 13}, TQRShapeType::qrsRectangle);
    BordeBandaDetalle->SetEnabled(false);
    BandaPieGrupo = B.GroupFooter(BandaCabeceraGrupo, QStringLiteral("BandaPieGrupo"), 17);
    BandaPieGrupo->SetEnabled(false);
    SeparadorPieGrupo = B.Shape(BandaPieGrupo, QStringLiteral("SeparadorPieGrupo"), {0, 0, 750, 2});
    BandaTotales = B.Band(TQRBandType::rbSummary, QStringLiteral("BandaTotales"), 17);
    SeparadorTotales = B.Shape(BandaTotales, QStringLiteral("SeparadorTotales"), {0, 2, 750, 4});
    PageFooter = B.Band(TQRBandType::rbPageFooter, QStringLiteral("PageFooter"), 45);
    QRNumeroPagina = B.SysData(PageFooter, QStringLiteral("QRNumeroPagina"), {0, 8, 750, 15},
                               TQRSysDataType::qrsPageNumber, QStringLiteral("Página  "), Qt::AlignHCenter);
    QRFechaImpreso = B.SysData(PageFooter, QStringLiteral("QRFechaImpreso"), {500, 24, 250, 15},
                               TQRSysDataType::qrsDateTime, QStringLiteral("Impreso el "), Qt::AlignRight);
    TituloNombreLicencia = B.Label(PageFooter, QStringLiteral("TituloNombreLicencia"), {0, 24, 400, 15}, {});
    // The casts give the braced list a single element type, without which it could not be deduced
    // from two different label classes.
    for (TQRCustomLabel *L :
         {static_cast<TQRCustomLabel *>(QRNumeroPagina), static_cast<TQRCustomLabel *>(QRFechaImpreso),
          static_cast<TQRCustomLabel *>(TituloNombreLicencia)})
        L->SetFont(Arial(8));

    QuickReport->SetBeforePrint([this](TQuickRep *S, bool &P) { QuickReportBeforePrint(S, P); });
    QuickReport->SetOnPreview([this](TQuickRep *S) { QuickReportPreview(S); });
    BandaDetalle->SetBeforePrint([this](TQRCustomBand *S, bool &P) { BandaDetalleBeforePrint(S, P); });
    BandaCabeceraGrupo->SetBeforePrint([this](TQRCustomBand *S, bool &P) { BandaCabeceraGrupoBeforePrint(S, P); });
    BandaPieGrupo->SetBeforePrint([this](TQRCustomBand *S, bool &P) { BandaPieGrupoBeforePrint(S, P); });
    BandaTotales->SetBeforePrint([this](TQRCustomBand *S, bool &P) { BandaTotalesBeforePrint(S, P); });
    // Registered after all the controls exist, because FormCreate searches them.
    SetOnCreate([this](TComponent *S) { FormCreate(S); });
}

TfGENELPRO::~TfGENELPRO() = default;

// Usable width for the paper. Any size other than blank or A4 takes the larger pair; upright A3 is
// as wide as A4 lying down, hence 1047 in both.
int TfGENELPRO::AnchoImpresion(const QString &TamanioPagina, bool Apaisado)
{
    if (TamanioPagina.isEmpty() || TamanioPagina == QStringLiteral("A4"))
        return Apaisado ? 1047 : 750;
    return Apaisado ? 1511 : 1047;
}

// A name with a space is kept whole as a title; only names without one are shortened.
QString TfGENELPRO::TituloColumna(const QString &NombreCampo)
{
    return NombreCampo.contains(QLatin1Char(' ')) ? NombreCampo : AbreviarTexto(NombreCampo, 1);
}

// Rows needed in each card column. For 7 fields in 3 columns, (7 + 2) / 3 = 3, which places
// positions 0-2, 3-5 and 6. The result is at least 1, even with no fields or no columns, because
// the card builder divides by it.
int TfGENELPRO::FilasPorColumnaFicha(int Visibles, int Columnas)
{
    // Rounding the quotient to nearest would leave the last fields beyond the
    // page (7 fields in 3 columns); rounding up agrees with it wherever all fit.
    const int N = std::max(1, Columnas);
    return std::max(1, (Visibles + N - 1) / N);
}

// Finds the print date by the start of its text, so the "Impreso el" given in the constructor and
// the one here must stay equal. The page number is also a TQRSysData, and the text test is what
// spares it.
void TfGENELPRO::FormCreate(TComponent *)
{
    ListadoCancelado = false;
    if (ParametrosAplicacion.DesactivarFechaHoraEnListados)
        for (TQRPrintable *C : QuickReport->AllControls())
            if (auto *S = dynamic_cast<TQRSysData *>(C); S && S->Text().startsWith(QStringLiteral("Impreso el")))
                S->SetEnabled(false);
}

// Turns a print position back into its field, or null when none has it. Position and field index
// differ as soon as something is hidden: with field 1 of 0-2 left out, position 1 is field 2. The
// FieldCount test covers a dataset that now has fewer fields than when positions were assigned.
TField *TfGENELPRO::IndiceCampoVisible(int Posicion) const
{
    if (!Datos())
        return nullptr;
    for (int i = 0; i <= IXMaxCampo && i < Datos()->FieldCount(); ++i)
        if (Datos()->Fields(i)->Tag() == Posicion)
            return Datos()->Fields(i);
    return nullptr;
}

// Numbers the printed fields from 0 without gaps, in dataset order, and returns how many there
// are. A field is left out when CamposNoVisibles names it or when its Tag already was TagOculto,
// which is how a caller can hide one beforehand. Both builders call this first, since everything
// after it reads the tags.
int TfGENELPRO::AsignarPosiciones()
{
    TDataSet *D = Datos();
    const int Total = D->FieldCount();
    TieneInstruccionesListado = Total > 0 && D->Fields(Total - 1)->FieldName() == Instrucciones;
    // Index of the last field that may be printed: 3 for five fields ending in the instructions
    // field, -1 for no fields, so the loops do nothing. The cap keeps positions within the control
    // arrays.
    IXMaxCampo = std::min(TieneInstruccionesListado ? Total - 2 : Total - 1, MaxCampos - 1);
    int Visibles = 0;
    for (int i = 0; i <= IXMaxCampo; ++i) {
        TField *F = D->Fields(i);
        if (!CamposNoVisibles.isEmpty() && CamposNoVisibles.contains(F->FieldName()))
            F->SetTag(TagOculto);
        else if (F->Tag() != TagOculto)
            F->SetTag(Visibles++);
    }
    // It lies beyond IXMaxCampo, so the loop above has not tagged it.
    if (TieneInstruccionesListado)
        D->Fields(Total - 1)->SetTag(TagOculto);
    return Visibles;
}

// Removes the previous run's field controls so that they don't print under the new ones. The slots
// must go back to null: a field fills either the image or the text slot, and the handlers test for
// null. The group heading labels are not freed here, as they are reused.
void TfGENELPRO::LiberarControles()
{
    auto Liberar = [](auto &Lista) {
        for (auto *&C : Lista) {
            delete C;
            C = nullptr;
        }
    };
    Liberar(LBCabecera);
    Liberar(LBDetalle);
    Liberar(LBImagen);
    Liberar(LBPieGrupo);
    Liberar(LBTotales);
}

// Sets FAncho, from which both builders work out their positions, so it has to run before any
// field control is placed.
void TfGENELPRO::AjustarPagina()
{
    TQRPageSettings &P = QuickReport->Page();
    const bool Apaisado = P.Orientation == TPrinterOrientation::poLandscape;
    // A configured margin of 0 is the same as none. The setting replaces the left margin only; the
    // right one depends just on the orientation.
    P.LeftMargin = MargenIzquierdoImpresora != 0 ? MargenIzquierdoImpresora : (Apaisado ? 10 : 5);
    P.RightMargin = Apaisado ? 10 : 5;
    FAncho = AnchoImpresion(TamanioPagina, Apaisado);
    QRTitulo->SetWidth(FAncho);
    TituloNombreEmpresa->SetWidth(FAncho);
    QRNumeroPagina->SetWidth(FAncho);
    // Keeps the right edge at the page width: with its width of 250, left is 500 on a 750 page and
    // 797 on a 1047 one.
    QRFechaImpreso->SetLeft(FAncho - QRFechaImpreso->Width());
    for (TQRShape *S : {SeparadorCabecera, SeparadorPieGrupo, SeparadorTotales}) {
        S->SetLeft(0);
        S->SetWidth(FAncho);
    }
    TituloNombreEmpresa->SetCaption(SesionAplicacion.NombreEmpresa);
    TituloNombreLicencia->SetCaption(ModuloDatos ? ModuloDatos->NombreEmpresaListados()
                                                 : SesionAplicacion.NombreEmpresa);
}

// Relative width of a column. FormatoColumnas is indexed by field, hidden ones included, not by
// print position: "10|20|5" gives field 1 the weight 20. A missing or non-numeric entry counts as
// 0, which leaves that column without width.
int TfGENELPRO::Peso(int IndiceCampo) const
{
    if (FormatoColumnas.isEmpty())
        return Datos()->Fields(IndiceCampo)->DisplayWidth();
    return FormatoColumnas.split(QLatin1Char('|')).value(IndiceCampo).trimmed().toInt();
}

// The chosen font, or the detail band's when none was chosen, but with the size forced to 8 in
// either case.
TQRFont TfGENELPRO::FuenteEtiquetas() const
{
    TQRFont F = LBFont.value_or(BandaDetalle->Font());
    F.Size = 8;
    return F;
}

// Shares the page width among the visible fields by weight: weights 10, 20 and 30 on 750 give 125,
// 250 and 375, starting at 0, 125 and 375. Each field gets a heading, a detail control and two sum
// expressions, one for the group footer and one for the final totals.
void TfGENELPRO::ConstruirFormatoColumnas()
{
    AsignarPosiciones();
    TDataSet *D = Datos();
    BandaCabeceraGrupo->SetEnabled(!GroupExpression.isEmpty());
    BandaCabeceraGrupo->SetExpression(GroupExpression);
    BandaPieGrupo->SetEnabled(!GroupExpression.isEmpty());
    BandaTotales->SetEnabled(!ColumnasConTotales.isEmpty());
    BordeBandaDetalle->SetEnabled(false);
    BandaDetalle->SetForceNewPage(false);
    // With page separation each group starts a page, and the totals band asks for a new one too.
    BandaCabeceraGrupo->SetForceNewPage(SepararPorPaginas);
    BandaTotales->SetForceNewPage(SepararPorPaginas);
    LiberarControles();
    AjustarPagina();
    // The line under the group heading and the one over the group footer exclude each other:
    // totals switch from the first to the second.
    SeparadorCabecera->SetEnabled(ColumnasConTotales.isEmpty());
    SeparadorPieGrupo->SetEnabled(!ColumnasConTotales.isEmpty());
    SeparadorTotales->SetEnabled(true);

    // Hidden fields are left out of the sum, so the visible ones fill the page. A 64-bit sum also
    // makes the division below 64-bit, and negative weights count as 0 in both places.
    qint64 SumaPesos = 0;
    for (int i = 0; i <= IXMaxCampo; ++i)
        if (D->Fields(i)->Tag() != TagOculto)
            SumaPesos += std::max(0, Peso(i));
    TQRFont Cabecera = FuenteEtiquetas();
    Cabecera.Color = Qt::white;
    Cabecera.Bold = true;
    TQRFont Valor = Cabecera;
    Valor.Color = Qt::black;
    Valor.Bold = false;
    TQRFont Suma = Valor;
    Suma.Bold = true;
    TQRBuilder B(*QuickReport, this);
    int X = 0;
    for (int i = 0; i <= IXMaxCampo; ++i) {
        TField *F = D->Fields(i);
        const int Pos = int(F->Tag());
        if (Pos == TagOculto || Pos < 0 || Pos >= MaxCampos)
            continue;
        // Truncation can only shorten a column, so together they never pass FAncho. When all
        // weights are 0 the test avoids a division by zero and the widths are 0.
        const int Ancho = SumaPesos > 0 ? int(qint64(std::max(0, Peso(i))) * FAncho / SumaPesos) : 0;
        const int W = std::max(0, Ancho - 2);
        // LBDetallePrint recovers the position from this suffix; a control name without it could
        // not be matched to its field.
        const QString N = QString::number(Pos);
        LBCabecera[size_t(Pos)] = B.Label(PageHeader, QStringLiteral("LBCabecera") + N, {double(X), 79, double(W), 15},
                                          TituloColumna(F->FieldName()));
        LBCabecera[size_t(Pos)]->SetFont(Cabecera);
        LBCabecera[size_t(Pos)]->SetColor(Qt::black);
        if (EsImagen(F)) {
            LBImagen[size_t(Pos)] =
                B.Image(BandaDetalle, QStringLiteral("LBImagen") + N, {double(X), 0, double(W), 15});
            LBImagen[size_t(Pos)]->SetDataSet(D);
            LBImagen[size_t(Pos)]->SetDataField(F->FieldName());
            LBImagen[size_t(Pos)]->SetStretch(true);
        } else {
            auto *L = B.Field(BandaDetalle, QStringLiteral("LBDetalle") + N, {double(X), 0, double(W), 15},
                              F->FieldName(), EsDecimal(F) ? Qt::AlignRight : Qt::AlignLeft,
                              EsDecimal(F) ? ReasignaPlantilla(F->FieldName()) : QString(), D);
            L->SetFont(Valor);
            L->SetAutoStretch(true);
            L->SetWordWrap(TieneWordWrap);
            L->SetOnPrint([this](TQRCustomLabel *S, QString &V) { LBDetallePrint(S, V); });
            LBDetalle[size_t(Pos)] = L;
        }
        // Non-decimal fields get an empty expression and a disabled control, so every printed
        // position has its slot filled.
        const QString Expresion = EsDecimal(F) ? QStringLiteral("Sum(") + F->FieldName() + QLatin1Char(')') : QString();
        auto HacerSuma = [&](TQRBand *Banda, const QString &Nombre, double Arriba) {
            auto *E = B.Expr(Banda, Nombre + N, {double(X), Arriba, double(W), 15}, Expresion,
                             ReasignaPlantilla(F->FieldName()));
            E->SetFont(Suma);
            E->SetAutoStretch(true);
            E->SetWordWrap(TieneWordWrap);
            // Starts the sum again after each footer, so that one group's amount is not carried
            // into the next.
            E->SetResetAfterPrint(true);
            E->SetEnabled(!Expresion.isEmpty());
            E->SetOnPrint([this](TQRCustomLabel *S, QString &V) { LBTotalesPrint(S, V); });
            return E;
        };
        LBPieGrupo[size_t(Pos)] = HacerSuma(BandaPieGrupo, QStringLiteral("LBPieGrupo"), 2);
        LBTotales[size_t(Pos)] = HacerSuma(BandaTotales, QStringLiteral("LBTotales"), 8);
        // Advances by the full share, not by W, which leaves the 2 units taken off as a gap
        // between columns.
        X += Ancho;
    }
    // Undoes the taller detail band that a card layout may have left.
    BandaDetalle->SetHeight(15);
    BandaTotales->SetHeight(17);
}

// One card per row of data, its fields running down each column and then across, with group and
// totals bands switched off. Each field is a heading with its value to the right.
void TfGENELPRO::ConstruirFormatoFicha()
{
    int Visibles = AsignarPosiciones();
    TDataSet *D = Datos();
    SeparadorCabecera->SetEnabled(false);
    SeparadorPieGrupo->SetEnabled(false);
    SeparadorTotales->SetEnabled(false);
    BandaCabeceraGrupo->SetEnabled(false);
    BandaPieGrupo->SetEnabled(false);
    BandaTotales->SetEnabled(false);
    if (Visibles < 1)
        Visibles = IXMaxCampo + 1;
    BordeBandaDetalle->SetEnabled(true);
    BandaDetalle->SetForceNewPage(SepararPorPaginas);
    LiberarControles();
    AjustarPagina();
    const int N = std::max(1, NumeroColumnasFicha);
    const int T = FilasPorColumnaFicha(Visibles, N);
    TQRFont Titulo = FuenteEtiquetas();
    Titulo.Color = Qt::white;
    Titulo.Bold = true;
    TQRFont Valor = Titulo;
    Valor.Color = Qt::black;
    Valor.Bold = false;
    TQRBuilder B(*QuickReport, this);
    int Y = 17;
    int MaxY = 17;
    int ColumnaAnterior = -1;
    for (int i = 0; i <= IXMaxCampo; ++i) {
        TField *F = D->Fields(i);
        const int Pos = int(F->Tag());
        if (Pos == TagOculto || Pos < 0 || Pos >= MaxCampos)
            continue;
        // With 3 rows per column, position 4 falls in column 1. Positions rise along the loop, so
        // a change of column happens once and Y can simply return to the top.
        const int Columna = Pos / T;
        if (Columna != ColumnaAnterior) {
            Y = 17;
            ColumnaAnterior = Columna;
        }
        const int X = int(double(FAncho) / N * Columna);
        const QString Num = QString::number(Pos);
        // The heading takes a third of the column and the value the rest. On 750 with 2 columns of
        // 375, the heading is 121 wide from X + 4, and the value starts at X + 129 with 242,
        // ending 4 short of the next column.
        const int AnchoTitulo = int(double(FAncho) / N / 3) - 4;
        LBCabecera[size_t(Pos)] =
            B.Label(BandaDetalle, QStringLiteral("LBCabecera") + Num,
                    {double(X + 4), double(Y), double(AnchoTitulo), 15}, TituloColumna(F->FieldName()));
        LBCabecera[size_t(Pos)]->SetFont(Titulo);
        LBCabecera[size_t(Pos)]->SetColor(Qt::black);
        const QRectF Lugar(X + 4 + AnchoTitulo + 4, Y, int(double(FAncho) / N * 2 / 3) - 8,
                           EsMemo(F) ? NumeroLineasMemoFicha * 15 + 2 : 17);
        if (EsImagen(F)) {
            LBImagen[size_t(Pos)] = B.Image(BandaDetalle, QStringLiteral("LBImagen") + Num, Lugar);
            LBImagen[size_t(Pos)]->SetDataSet(D);
            LBImagen[size_t(Pos)]->SetDataField(F->FieldName());
        } else {
            auto *L = B.Field(BandaDetalle, QStringLiteral("LBDetalle") + Num, Lugar, F->FieldName(), Qt::AlignLeft,
                              EsDecimal(F) ? ReasignaPlantilla(F->FieldName()) : QString(), D);
            L->SetFont(Valor);
            L->SetWordWrap(TieneWordWrap);
            L->SetOnPrint([this](TQRCustomLabel *S, QString &V) { LBDetallePrint(S, V); });
            LBDetalle[size_t(Pos)] = L;
        }
        MaxY = std::max(MaxY, Y);
        Y += 17;
        // A memo of 3 lines is 47 high and the total step is 17 + 45 - 13 = 49, so the next field
        // starts 2 below it.
        if (EsMemo(F))
            Y += NumeroLineasMemoFicha * 15 - 13;
    }
    BandaDetalle->SetHeight(MaxY + 32);
    BordeBandaDetalle->SetBounds(0, 2, FAncho - 2, BandaDetalle->Height() - 2);
}

// Prepares the run in a fixed order: data reopened, paper chosen, totals list split, layout built,
// restrictions added. The layout needs the open dataset and the paper size, and the restrictions
// need the width the layout sets.
void TfGENELPRO::QuickReportBeforePrint(TQuickRep *, bool &)
{
    // The flag is changed while the table is closed, so that the rows are read again under it. Any
    // other kind of dataset is left as it is.
    if (auto *T = dynamic_cast<TQVNTable *>(Datos())) {
        T->Close();
        T->Mostrar100Percent = true;
        T->Open();
    }
    if (TamanioPagina.isEmpty())
        TamanioPagina = QStringLiteral("A4");
    // Another size name leaves the paper already set on the page.
    if (TamanioPagina == QStringLiteral("A4"))
        QuickReport->Page().PaperSize = TQRPaperSize::A4;
    else if (TamanioPagina == QStringLiteral("A3"))
        QuickReport->Page().PaperSize = TQRPaperSize::A3;
    // Names are split at commas without trimming, so they must be written with no spaces around
    // them. "Todas" ends up as a one-item list, but AplicarSumas tests the original text for it.
    ListaColumnasConTotales = ColumnasConTotales.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (Datos()) {
        if (EsFormatoFicha)
            ConstruirFormatoFicha();
        else
            ConstruirFormatoColumnas();
    }
    // The memo returned is kept and passed in again on the next run. FAncho is valid here because
    // the builder has already run AjustarPagina.
    if (ListarRestricciones == QStringLiteral("SI"))
        MemoRestriccionesListado =
            ActivarRestriccionesListado(*QuickReport, *PageHeader, MemoRestriccionesListado,
                                        TituloLogotipoEmpresa->Height() + 2, FAncho, TextoRestricciones, this);
    BandaDetalle->SetEnabled(!ListarSoloTotales);
}

void TfGENELPRO::QuickReportPreview(TQuickRep *Sender)
{
    TfGENEPREV::Previsualizar(Sender);
}

// Runs before each detail band and loads that row's instructions, which LBDetallePrint then reads
// for each label. "Negrita" in the first line puts the whole row in bold.
void TfGENELPRO::BandaDetalleBeforePrint(TQRCustomBand *, bool &)
{
    if (!TieneInstruccionesListado)
        return;
    TField *F = Datos()->FindField(Instrucciones);
    ListaInstrucciones = F ? F->AsString().split(QRegularExpression(QStringLiteral("\r?\n"))) : QStringList();
    const bool Negrita =
        !ListaInstrucciones.isEmpty() && ListaInstrucciones.first().contains(QStringLiteral("Negrita"));
    // The labels are reused for every row, so bold is also taken off here; otherwise one bold row
    // would leave the following ones bold.
    for (TQRDBText *L : LBDetalle)
        if (L) {
            TQRFont Fuente = L->Font();
            Fuente.Bold = Negrita;
            L->SetFont(Fuente);
        }
}

// "LBDetalle12" with its prefix gives 12, and a rest that is not a number gives -1. Only the
// prefix's length is used; whether the name really starts with it is not checked.
int TfGENELPRO::PosicionDeNombre(const QString &Nombre, const QString &Prefijo) const
{
    bool Ok = false;
    const int Pos = Nombre.mid(Prefijo.size()).toInt(&Ok);
    return Ok ? Pos : -1;
}

// Last change to a value before it prints. The field is found through the number in the label's
// name, and a label that matches none keeps its text.
void TfGENELPRO::LBDetallePrint(TQRCustomLabel *Sender, QString &Value)
{
    TField *F = IndiceCampoVisible(PosicionDeNombre(Sender->Name(), QStringLiteral("LBDetalle")));
    if (!F)
        return;
    // A null or empty date prints as blank. A date field with HORA in its name shows only the
    // time, where "nn" stands for the minutes.
    if (QRDateField(F)) {
        if (F->IsNull() || F->AsDateTime() == TField::EmptyDate())
            Value.clear();
        else if (F->FieldName().contains(QStringLiteral("HORA"), Qt::CaseInsensitive))
            Value = FormatDateTime(QStringLiteral("hh:nn:ss"), TDateTime::FromQDateTime(F->AsDateTime()));
    }
    // Alignment is set back to the normal one on every row, because the label still has the
    // previous row's. Then a line such as "IMPORTE=JR" moves that field to the right; the name
    // ignores case, but JR must be in capitals.
    if (TieneInstruccionesListado) {
        const bool Derecha = !EsFormatoFicha && EsDecimal(F);
        Sender->SetAlignment(Derecha ? Qt::AlignRight : Qt::AlignLeft);
        for (const QString &Linea : ListaInstrucciones)
            if (Linea.startsWith(F->FieldName() + QLatin1Char('='), Qt::CaseInsensitive) &&
                Linea.mid(F->FieldName().size() + 1).contains(QStringLiteral("JR")))
                Sender->SetAlignment(Qt::AlignRight);
    }
}

// The sum expressions are built without an alignment, so it is given here to match the decimal
// columns above them.
void TfGENELPRO::LBTotalesPrint(TQRCustomLabel *Sender, QString &)
{
    Sender->SetAlignment(Qt::AlignRight);
}

// Leaves enabled only the sums asked for, and only on decimal fields. "Todas" must match exactly,
// while field names ignore case. Null slots, as in the card layout, are skipped.
void TfGENELPRO::AplicarSumas(std::array<TQRExpr *, MaxCampos> &Sumas)
{
    const bool Todas = ColumnasConTotales == QStringLiteral("Todas");
    for (int Pos = 0; Pos < MaxCampos; ++Pos) {
        if (!Sumas[size_t(Pos)])
            continue;
        TField *F = IndiceCampoVisible(Pos);
        const bool Suma =
            F && EsDecimal(F) && (Todas || ListaColumnasConTotales.contains(F->FieldName(), Qt::CaseInsensitive));
        Sumas[size_t(Pos)]->SetEnabled(Suma);
    }
}

void TfGENELPRO::BandaPieGrupoBeforePrint(TQRCustomBand *, bool &)
{
    AplicarSumas(LBPieGrupo);
}

void TfGENELPRO::BandaTotalesBeforePrint(TQRCustomBand *, bool &)
{
    AplicarSumas(LBTotales);
}

// Writes "title: value" in a row for each grouping field that is not printed as a column; one that
// has its own column is not repeated here.
void TfGENELPRO::BandaCabeceraGrupoBeforePrint(TQRCustomBand *, bool &)
{
    QStringList Nombres;
    // The expression is read as field names joined by "+", with or without single quotes around
    // each, so "A + 'B'" yields A and B.
    for (const QString &N : GroupExpression.split(QLatin1Char('+')))
        Nombres.append(N.trimmed());
    // Labels from the previous group are switched off first, since this one may need fewer; those
    // needed are enabled again as they are filled.
    for (TQRLabel *L : FCabeceraGrupo)
        L->SetEnabled(false);
    TQRFont Titulo = FuenteEtiquetas();
    Titulo.Bold = true;
    Titulo.Color = QColor(0, 0, 128);
    TQRFont Valor = Titulo;
    Valor.Color = Qt::black;
    size_t Siguiente = 0;
    // Takes the next label, creating one only when all existing ones are in use, and returns the
    // measured width so the caller can move on. A title 40 wide at 0 puts its value at 44; if that
    // is 60 wide, the next title starts at 112.
    auto Etiqueta = [&](double X, const QString &Texto, const TQRFont &Fuente) {
        if (Siguiente == FCabeceraGrupo.size()) {
            TQRBuilder B(*QuickReport, this);
            FCabeceraGrupo.push_back(
                B.Label(BandaCabeceraGrupo, QStringLiteral("LBCabeceraGrupo") + QString::number(Siguiente), {}, {}));
        }
        TQRLabel *L = FCabeceraGrupo[Siguiente++];
        // Rounded up so that a fraction of a unit does not cut the last character.
        const double Ancho = std::ceil(QRTextWidth(Fuente, Texto));
        L->SetBounds(X, 4, Ancho, 15);
        L->SetFont(Fuente);
        L->SetCaption(Texto);
        L->SetEnabled(true);
        return Ancho;
    };
    double X = 0;
    // Goes through the whole dataset, not just up to IXMaxCampo, so the headings follow the order
    // of the fields and not that of the expression.
    for (int i = 0; i < Datos()->FieldCount(); ++i) {
        TField *F = Datos()->Fields(i);
        if (F->Tag() != TagOculto ||
            !(Nombres.contains(F->FieldName(), Qt::CaseInsensitive) ||
              Nombres.contains(QLatin1Char('\'') + F->FieldName() + QLatin1Char('\''), Qt::CaseInsensitive)))
            continue;
        X += Etiqueta(X, TituloColumna(F->FieldName()) + QLatin1Char(':'), Titulo) + 4;
        X += Etiqueta(X, F->DisplayText(), Valor) + 8;
    }
}

} // namespace qvn
