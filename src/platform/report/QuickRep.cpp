/*
 * Holds the object model of a banded report and the way its controls produce output. Bands and
 * controls register with their report and band when built and withdraw when destroyed, so the
 * lists hold plain pointers without owning them. While a report is generated, a control's Render
 * adds display items at band-relative positions and raises Out.Bottom, which lets the band
 * stretch. Expressions are parsed once into a tree that also stores running totals: Reset, then
 * Accumulate per row, has to precede the evaluation that prints them.
 */
#include <platform/report/QuickRep.h>

#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>
#include <platform/rtl/Formatting.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>

#include <cmath>
#include <optional>

namespace qvn {

// Published classes -------------------------------------------------------

const TMetaClass &TQRPrintable::StaticMetaClass()
{
    // The local static is built on the first call and asks for its parent's first, so the chain
    // does not depend on the order in which files initialize their globals.
    static const TMetaClass Meta(QStringLiteral("TQRPrintable"), &TComponent::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRCustomLabel::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRCustomLabel"), &TQRPrintable::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRLabel::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRLabel"), &TQRCustomLabel::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRDBText::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRDBText"), &TQRCustomLabel::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRExpr::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRExpr"), &TQRCustomLabel::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRSysData::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRSysData"), &TQRCustomLabel::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRMemo::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRMemo"), &TQRCustomLabel::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRShape::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRShape"), &TQRPrintable::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRImage::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRImage"), &TQRPrintable::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRCustomBand::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRCustomBand"), &TComponent::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRBand::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRBand"), &TQRCustomBand::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRChildBand::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRChildBand"), &TQRCustomBand::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRGroup::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRGroup"), &TQRCustomBand::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQRSubDetail::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQRSubDetail"), &TQRCustomBand::StaticMetaClass());
    return Meta;
}

const TMetaClass &TQuickRep::StaticMetaClass()
{
    static const TMetaClass Meta(QStringLiteral("TQuickRep"), &TComponent::StaticMetaClass());
    return Meta;
}

// Metrics -------------------------------------------------------------------

namespace {

// Text is measured at the report's own resolution, once per font.
const QFontMetricsF &Metrics(const TQRFont &Font)
{
    // A one-pixel image serves as the measuring device: 96 / 0.0254 rounds to 3780 dots per metre,
    // so widths come out in report pixels whatever the screen's resolution.
    static QImage Device = [] {
        QImage I(1, 1, QImage::Format_RGB32);
        const int DotsPerMeter = int(std::lround(QRPixelesPorPulgada / 0.0254));
        I.setDotsPerMeterX(DotsPerMeter);
        I.setDotsPerMeterY(DotsPerMeter);
        return I;
    }();
    // The metrics sit behind unique_ptr, so a reference handed out survives the growth of the
    // vector.
    static std::vector<std::pair<TQRFont, std::unique_ptr<QFontMetricsF>>> Cache;
    for (const auto &[F, M] : Cache)
        if (F == Font)
            return *M;
    // The cache is emptied once it holds 65 fonts, which ends the life of references returned
    // before. A caller may therefore use its reference only until it asks for another font.
    if (Cache.size() > 64)
        Cache.clear();
    Cache.emplace_back(Font, std::make_unique<QFontMetricsF>(Font.ToQFont(), &Device));
    return *Cache.back().second;
}

// Breaks a text into lines no wider than Width: at blanks where it can, inside
// a word that alone is too wide.
QStringList WrapText(const QString &Text, const QFontMetricsF &M, double Width)
{
    QStringList Lines;
    for (const QString &Paragraph : Text.split(QLatin1Char('\n'))) {
        QString Line;
        const QStringList Words = Paragraph.split(QLatin1Char(' '));
        for (int i = 0; i < Words.size(); ++i) {
            QString Word = Words[i];
            // Words are joined again with the blank that split them. Double blanks survive,
            // because they give empty words: "a  b" becomes a, an empty word and b.
            const QString Candidate = Line.isEmpty() && i == 0 ? Word : Line + QLatin1Char(' ') + Word;
            // The second test accepts an empty paragraph at any width, so a blank line in the text
            // stays a blank line.
            if (M.horizontalAdvance(Candidate) <= Width || (Line.isEmpty() && i == 0 && Word.isEmpty())) {
                Line = Candidate;
                continue;
            }
            // Nothing is flushed when the very first word is the one that does not fit; that would
            // put an empty line above it.
            if (!Line.isEmpty() || i > 0)
                Lines.append(Line);
            // A word wider than the line is cut where it no longer fits.
            while (M.horizontalAdvance(Word) > Width && Word.size() > 1) {
                // At least one character goes on each line, so the loop ends even if Width is less
                // than a character. A word of 10 equal letters with room for 4 gives pieces of 4,
                // 4 and 2.
                int n = 1;
                while (n < Word.size() && M.horizontalAdvance(Word.left(n + 1)) <= Width)
                    ++n;
                Lines.append(Word.left(n));
                Word = Word.mid(n);
            }
            // The rest of a cut word opens the next line, and the following words may still join
            // it.
            Line = Word;
        }
        // Each paragraph adds at least one line, so Render has a line to print even for an empty
        // text.
        Lines.append(Line);
    }
    return Lines;
}

} // namespace

bool QRDateField(const TField *Field)
{
    const TFieldType T = Field->DataType();
    return T == TFieldType::ftDate || T == TFieldType::ftTime || T == TFieldType::ftDateTime;
}

double QRTextWidth(const TQRFont &Font, const QString &Text)
{
    return Metrics(Font).horizontalAdvance(Text);
}

// Controls ------------------------------------------------------------------

TQRPrintable::TQRPrintable(TQRCustomBand *Band, TComponent *AOwner)
    : TComponent(AOwner ? AOwner : (Band && Band->Owner() ? Band->Owner() : Band)), FBand(Band)
{
    // The order of registration is the order in which the band renders its controls, so later ones
    // are drawn on top. The font starts as the band's at this moment.
    if (FBand) {
        FBand->FControls.push_back(this);
        FFont = FBand->Font();
    }
}

TQRPrintable::~TQRPrintable()
{
    // A band destroyed first has already set FBand to null, so this touches only a living band.
    if (FBand)
        std::erase(FBand->FControls, this);
}

TQuickRep *TQRPrintable::ParentReport() const
{
    return FBand ? FBand->ParentReport() : nullptr;
}

// By default no number stands behind the text; the labels that print fields and expressions supply
// one.
QVariant TQRCustomLabel::PrintValue(TQRGeneration &)
{
    return {};
}

void TQRCustomLabel::Render(TQRGeneration &Gen, TQRBandOutput &Out)
{
    // Text and value are taken separately. The handler can change the text alone, so an exported
    // value stays the one computed here.
    QString Text = PrintText(Gen);
    const QVariant Value = PrintValue(Gen);
    if (OnPrint())
        OnPrint()(this, Text);
    // Measured after OnPrint, so that a font changed by the handler is the one that counts.
    const QFontMetricsF &M = Metrics(Font());
    const double LineHeight = std::ceil(M.height());
    QRectF R = FRect;
    QStringList Lines = FWordWrap ? WrapText(Text, M, R.width()) : Text.split(QLatin1Char('\n'));
    // The box takes the width of the widest line and keeps the edge that the alignment points to.
    // A control from 100 to 200 with a widest line of 40 becomes 160 to 200 when right-aligned,
    // 130 to 170 when centred and 100 to 140 otherwise.
    if (FAutoSize && !FWordWrap) {
        double Widest = 0;
        for (const QString &L : Lines)
            Widest = std::max(Widest, M.horizontalAdvance(L));
        Widest = std::ceil(Widest);
        if (FAlignment & Qt::AlignRight)
            R.setLeft(R.right() - Widest);
        else if (FAlignment & Qt::AlignHCenter)
            R.setLeft(R.center().x() - Widest / 2);
        R.setWidth(Widest);
    }
    if (FAutoStretch || FAutoSize)
        R.setHeight(std::max(R.height(), LineHeight * Lines.size()));
    else {
        // What does not fit the control's height is not printed (the first line always is).
        const int Fit = std::max(1, int(R.height() / LineHeight + 1e-6));
        // A height of 40 with lines of 16 keeps two. The 1e-6 saves the last line when rounding
        // leaves the height a hair short, as 47.9999999 for three lines of 16.
        if (Lines.size() > Fit)
            Lines = Lines.mid(0, Fit);
    }
    // Background, frame and text are added in this order because the page is drawn in list order.
    if (Color().isValid()) {
        TQRItem Fill;
        Fill.Kind = TQRItem::TKind::Rectangle;
        Fill.Rect = R;
        Fill.Pen.Style = Qt::NoPen;
        Fill.Brush = {Color(), Qt::SolidPattern};
        Out.Items.push_back(Fill);
    }
    if (FFrame) {
        TQRItem Marco;
        Marco.Kind = TQRItem::TKind::Rectangle;
        Marco.Rect = R;
        Marco.Pen.Color = Font().Color;
        Marco.Brush.Style = Qt::NoBrush;
        Out.Items.push_back(Marco);
    }
    // All lines of this label share one cell number, which lets an export put them together again.
    const int Cell = Out.Cell++;
    for (int i = 0; i < Lines.size(); ++i) {
        TQRItem Item;
        Item.Kind = TQRItem::TKind::Text;
        Item.Rect = QRectF(R.left(), R.top() + i * LineHeight, R.width(), LineHeight);
        Item.Text = Lines[i];
        // The value goes with the text only when that is a single line; on several it would be
        // repeated in each.
        if (Lines.size() == 1)
            Item.Value = Value;
        Item.Font = Font();
        Item.Alignment = FAlignment & Qt::AlignHorizontal_Mask;
        Item.Cell = Cell;
        Out.Items.push_back(std::move(Item));
    }
    // Reports how far down the label reaches, from which Layout works out the band's final height.
    Out.Bottom = std::max(Out.Bottom, R.bottom());
}

TField *TQRDBText::Field() const
{
    // Looked up on each call, so a dataset closed or reopened between rows leaves no stale field
    // pointer here.
    return FDataSet && FDataSet->Active() ? FDataSet->FindField(FDataField) : nullptr;
}

QString TQRDBText::PrintText(TQRGeneration &)
{
    TField *F = Field();
    if (!F || F->IsNull())
        return {};
    // The mask applies to numbers and dates; other types ignore it and print their display text,
    // as does a field without a mask.
    if (!FMask.isEmpty()) {
        if (F->IsNumeric())
            return FormatFloat(FMask, F->AsFloat());
        if (QRDateField(F))
            return FormatDateTime(FMask, TDateTime::FromQDateTime(F->AsDateTime()));
    }
    return F->DisplayText();
}

QVariant TQRDBText::PrintValue(TQRGeneration &)
{
    TField *F = Field();
    if (!F || F->IsNull() || !F->IsNumeric())
        return {};
    return F->AsFloat();
}

// Expressions ---------------------------------------------------------------

struct TQRExpr::TNode
{
    enum class TKind
    {
        Text,
        Number,
        Field,
        Aggregate,
        Add,
        Subtract
    };
    // The kind decides which of the members below are used; the others keep their defaults.
    TKind Kind = TKind::Text;
    QString Text;   // literal, field name ("DataSet.Field" allowed) or aggregate name
    Decimal Number; // literal
    // Both operands of Add and Subtract. An aggregate uses A alone for its argument, and it stays
    // null when none was written.
    std::shared_ptr<TNode> A, B;
    // Aggregate state.
    Decimal Sum;
    // Rows for COUNT, non-null values for the other aggregates; AVERAGE divides by it.
    int Count = 0;
    // Unset until the first value arrives, so that MIN over 5 and 8 gives 5 instead of comparing
    // with an initial 0.
    std::optional<QVariant> Extreme;
};

namespace {

using TNodePtr = std::shared_ptr<TQRExpr::TNode>;

// Recursive-descent parser: Sum reads terms joined by plus or minus, and Term reads a literal, a
// name, an aggregate or a bracketed Sum. Null means a syntax error and is passed up to Parse. The
// position P only moves forward, so one parser serves for one text.
class TExprParser
{
public:
    explicit TExprParser(const QString &Text) : S(Text) {}

    TNodePtr Parse()
    {
        TNodePtr N = Sum();
        Blanks();
        // Anything left after a valid start makes the whole text invalid, so "A B" is refused
        // instead of being read as A.
        return P == S.size() ? N : nullptr;
    }

private:
    void Blanks()
    {
        while (P < S.size() && S[P].isSpace())
            ++P;
    }
    TNodePtr Sum()
    {
        TNodePtr Left = Term();
        while (Left) {
            Blanks();
            if (P >= S.size() || (S[P] != QLatin1Char('+') && S[P] != QLatin1Char('-')))
                break;
            auto N = std::make_shared<TQRExpr::TNode>();
            N->Kind = S[P] == QLatin1Char('+') ? TQRExpr::TNode::TKind::Add : TQRExpr::TNode::TKind::Subtract;
            ++P;
            // What has been read so far becomes the left operand, which makes the operators group
            // from the left: 10-3-2 is (10-3)-2, so 5.
            N->A = Left;
            N->B = Term();
            if (!N->B)
                return nullptr;
            Left = N;
        }
        return Left;
    }
    TNodePtr Term()
    {
        Blanks();
        if (P >= S.size())
            return nullptr;
        auto N = std::make_shared<TQRExpr::TNode>();
        const QChar C = S[P];
        if (C == QLatin1Char('(')) {
            ++P;
            TNodePtr Inner = Sum();
            Blanks();
            if (!Inner || P >= S.size() || S[P] != QLatin1Char(')'))
                return nullptr;
            ++P;
            return Inner;
        }
        if (C == QLatin1Char('\'') || C == QLatin1Char('"')) {
            ++P;
            QString Text;
            while (P < S.size()) {
                if (S[P] == C) {
                    // A doubled quote stands for one inside the literal: 'it''s' reads as it's.
                    if (P + 1 < S.size() && S[P + 1] == C) {
                        Text += C;
                        P += 2;
                        continue;
                    }
                    break;
                }
                Text += S[P++];
            }
            // The text ended before the closing quote.
            if (P >= S.size())
                return nullptr;
            ++P;
            N->Kind = TQRExpr::TNode::TKind::Text;
            N->Text = Text;
            return N;
        }
        if (C.isDigit()) {
            const int Start = P;
            while (P < S.size() && (S[P].isDigit() || S[P] == QLatin1Char('.')))
                ++P;
            const auto D = Decimal::Parse(QStringView(S).mid(Start, P - Start));
            if (!D)
                return nullptr;
            N->Kind = TQRExpr::TNode::TKind::Number;
            N->Number = *D;
            return N;
        }
        const int Start = P;
        while (P < S.size() && (S[P].isLetterOrNumber() || S[P] == QLatin1Char('_') || S[P] == QLatin1Char('.')))
            ++P;
        // Any character that starts no term ends up here, a leading minus included: -5 is refused,
        // while 0-5 is accepted.
        if (P == Start)
            return nullptr;
        const QString Name = S.mid(Start, P - Start);
        Blanks();
        static const QStringList Aggregates{QStringLiteral("SUM"), QStringLiteral("COUNT"), QStringLiteral("MAX"),
                                            QStringLiteral("MIN"), QStringLiteral("AVERAGE")};
        // These names are reserved in any letter case, so a field called Max cannot be named
        // alone. With its dataset, as in Ventas.Max, it is read as a field, because the whole
        // dotted name is compared.
        if (Aggregates.contains(Name.toUpper())) {
            N->Kind = TQRExpr::TNode::TKind::Aggregate;
            N->Text = Name.toUpper();
            if (P < S.size() && S[P] == QLatin1Char('(')) {
                ++P;
                Blanks();
                if (P < S.size() && S[P] == QLatin1Char(')'))
                    ++P; // COUNT()
                else {
                    // The argument is a full expression, so SUM(Price - Discount) works.
                    N->A = Sum();
                    Blanks();
                    if (!N->A || P >= S.size() || S[P] != QLatin1Char(')'))
                        return nullptr;
                    ++P;
                }
            } else if (N->Text != QStringLiteral("COUNT"))
                return nullptr;
            return N;
        }
        N->Kind = TQRExpr::TNode::TKind::Field;
        N->Text = Name;
        return N;
    }

    const QString S;
    int P = 0;
};

// A field of the report's datasets by "Field" or "DataSet.Field".
TField *FindReportField(TQuickRep &Report, TDataSet *Preferred, const QString &Name)
{
    const int Dot = Name.lastIndexOf(QLatin1Char('.'));
    const QString FieldName = Dot >= 0 ? Name.mid(Dot + 1) : Name;
    const QString SetName = Dot >= 0 ? Name.left(Dot) : QString();
    // The order of the sets decides between equal field names: the control's own dataset first,
    // then the report's, then those of the sub-details in band order. A set may appear twice,
    // which costs a second lookup but does not change the result.
    std::vector<TDataSet *> Sets;
    if (Preferred)
        Sets.push_back(Preferred);
    if (Report.DataSet())
        Sets.push_back(Report.DataSet());
    for (TQRCustomBand *B : Report.Bands())
        if (auto *S = dynamic_cast<TQRSubDetail *>(B); S && S->DataSet())
            Sets.push_back(S->DataSet());
    for (TDataSet *D : Sets) {
        // Closed sets are passed over. A dataset prefix, if there is one, has to match the set's
        // name, ignoring case.
        if (!D->Active() || (!SetName.isEmpty() && D->Name().compare(SetName, Qt::CaseInsensitive) != 0))
            continue;
        if (TField *F = D->FindField(FieldName))
            return F;
    }
    return nullptr;
}

// Finds the dataset whose current row the control's expression reads first. It has to agree with
// MasterOf in the generator, which decides on whose rows the aggregates are fed.
TDataSet *MasterDataSet(TQRPrintable *Control)
{
    TQRCustomBand *B = Control->Band();
    if (!B)
        return nullptr;
    if (auto *C = dynamic_cast<TQRChildBand *>(B))
        B = C->ParentBand();
    TQuickRep *R = B->ParentReport();
    if (auto *S = dynamic_cast<TQRSubDetail *>(B))
        return S->DataSet();
    if (R)
        for (TQRCustomBand *Other : R->Bands())
            if (auto *S = dynamic_cast<TQRSubDetail *>(Other); S && (S->HeaderBand() == B || S->FooterBand() == B))
                return S->DataSet();
    return R ? R->DataSet() : nullptr;
}

QVariant FieldValue(TField *F)
{
    if (!F || F->IsNull())
        return {};
    // Numbers travel as Decimal where the value converts, so sums do not pick up binary rounding;
    // a double is the fallback.
    if (F->IsNumeric()) {
        if (auto D = Decimal::FromVariant(F->Value()))
            return D->ToVariant();
        return F->AsFloat();
    }
    if (QRDateField(F))
        return F->AsDateTime();
    return F->AsString();
}

std::optional<Decimal> AsNumber(const QVariant &V)
{
    // A string is text even when it holds digits, so the text fields '007' and '1' joined with
    // plus give 0071 and not 8.
    if (V.typeId() == QMetaType::QString)
        return std::nullopt;
    return Decimal::FromVariant(V);
}

QString AsText(const QVariant &V)
{
    if (auto D = AsNumber(V))
        return FloatToStr(D->ToDouble()); // with the user's decimal separator
    if (V.typeId() == QMetaType::QDateTime)
        return DateTimeToStr(TDateTime::FromQDateTime(V.toDateTime()));
    return V.toString();
}

// Computes a node from the current rows, except for aggregates: these only read the state that
// Accumulate stored, so evaluating them any number of times changes nothing.
QVariant Evaluate(const TQRExpr::TNode &N, TQuickRep &Report, TDataSet *Master)
{
    using K = TQRExpr::TNode::TKind;
    switch (N.Kind) {
    case K::Text:
        return N.Text;
    case K::Number:
        return N.Number.ToVariant();
    case K::Field:
        return FieldValue(FindReportField(Report, Master, N.Text));
    case K::Aggregate:
        if (N.Text == QStringLiteral("SUM"))
            return N.Sum.ToVariant();
        if (N.Text == QStringLiteral("COUNT"))
            return N.Count;
        // Rounded to 8 decimals, then normalized. With no values counted the result is 0, which
        // avoids a division by zero.
        if (N.Text == QStringLiteral("AVERAGE"))
            return N.Count ? N.Sum.Divided(Decimal(N.Count), 8).Normalized().ToVariant() : QVariant(0);
        // MAX and MIN give null while no value has arrived, and PrintText turns that into an empty
        // text.
        return N.Extreme.value_or(QVariant());
    case K::Add:
    case K::Subtract: {
        const QVariant A = Evaluate(*N.A, Report, Master);
        const QVariant B = Evaluate(*N.B, Report, Master);
        // In arithmetic a null counts as 0: 5 plus an empty field is 5.
        const auto DA = AsNumber(A.isNull() ? QVariant(0) : A);
        const auto DB = AsNumber(B.isNull() ? QVariant(0) : B);
        if (DA && DB)
            return (N.Kind == K::Add ? *DA + *DB : *DA - *DB).ToVariant();
        // If either side is not a number, plus joins the texts, so 'Total: ' + 12 prints Total:
        // 12, and minus has no result.
        return N.Kind == K::Add ? QVariant(AsText(A) + AsText(B)) : QVariant();
    }
    }
    return {};
}

// Walks the whole tree, so several aggregates in one expression, as in SUM(A) - SUM(B), each get
// their turn.
void ForEachAggregate(TQRExpr::TNode &N, const std::function<void(TQRExpr::TNode &)> &Do)
{
    if (N.Kind == TQRExpr::TNode::TKind::Aggregate)
        Do(N);
    if (N.A)
        ForEachAggregate(*N.A, Do);
    if (N.B)
        ForEachAggregate(*N.B, Do);
}

} // namespace

TQRExpr::TQRExpr(TQRCustomBand *Band, TComponent *AOwner) : TQRCustomLabel(Band, AOwner)
{}

TQRExpr::~TQRExpr() = default;

void TQRExpr::SetExpression(const QString &Value)
{
    FExpression = Value;
    // The new tree starts with empty totals. If the text does not parse, FTree is null and
    // PrintText shows the expression itself.
    FTree = TExprParser(Value).Parse();
}

bool TQRExpr::IsAggregate() const
{
    bool Found = false;
    if (FTree)
        ForEachAggregate(*FTree, [&](TNode &) { Found = true; });
    return Found;
}

void TQRExpr::Reset()
{
    // Only the running state is cleared; the tree stays, so no new parse is needed between groups
    // or runs.
    if (FTree)
        ForEachAggregate(*FTree, [](TNode &N) {
            N.Sum = Decimal();
            N.Count = 0;
            N.Extreme.reset();
        });
}

void TQRExpr::Accumulate(TQRGeneration &Gen)
{
    if (!FTree)
        return;
    TDataSet *Master = MasterDataSet(this);
    ForEachAggregate(*FTree, [&](TNode &N) {
        // The argument is evaluated against the current row, so this must run once per row, while
        // the cursor is on it.
        const QVariant V = N.A ? Evaluate(*N.A, Gen.Report, Master) : QVariant(1);
        // COUNT takes each row, even one whose argument is null; the other aggregates skip nulls,
        // so AVERAGE over 4, null and 8 is 6.
        if (N.Text == QStringLiteral("COUNT")) {
            ++N.Count;
            return;
        }
        if (V.isNull())
            return;
        ++N.Count;
        if (auto D = AsNumber(V))
            N.Sum += *D;
        if (N.Text == QStringLiteral("MAX") || N.Text == QStringLiteral("MIN")) {
            const bool Max = N.Text == QStringLiteral("MAX");
            // The first value is taken as it is. Later ones are compared as numbers if both are
            // numbers, otherwise as text without regard to case; on a tie the earlier value stays.
            if (!N.Extreme)
                N.Extreme = V;
            else if (auto DV = AsNumber(V), DE = AsNumber(*N.Extreme); DV && DE) {
                if (Max ? *DV > *DE : *DV < *DE)
                    N.Extreme = V;
            } else if (const int C = QString::compare(AsText(V), AsText(*N.Extreme), Qt::CaseInsensitive);
                       Max ? C > 0 : C < 0)
                N.Extreme = V;
        }
    });
}

QVariant TQRExpr::Value(TQRGeneration &Gen)
{
    return FTree ? Evaluate(*FTree, Gen.Report, MasterDataSet(this)) : QVariant();
}

QString TQRExpr::PrintText(TQRGeneration &Gen)
{
    if (!FTree)
        return FExpression;
    const QVariant V = Value(Gen);
    if (V.isNull())
        return {};
    // The mask is tried on numbers first, then on dates; plain text and values without a mask go
    // through AsText.
    if (auto D = AsNumber(V); D && !FMask.isEmpty())
        return FormatFloat(FMask, D->ToDouble());
    if (V.typeId() == QMetaType::QDateTime && !FMask.isEmpty())
        return FormatDateTime(FMask, TDateTime::FromQDateTime(V.toDateTime()));
    return AsText(V);
}

QVariant TQRExpr::PrintValue(TQRGeneration &Gen)
{
    if (!FTree)
        return {};
    const QVariant V = Value(Gen);
    // Gives exports the number without the mask's rounding or separators; text and date results
    // leave it null.
    if (auto D = AsNumber(V))
        return D->ToDouble();
    return {};
}

QString TQRSysData::PrintText(TQRGeneration &Gen)
{
    // Date and time come from the start of the run, so pages made minutes apart print the same
    // moment.
    const TDateTime Now = TDateTime::FromQDateTime(Gen.Started);
    switch (FData) {
    case TQRSysDataType::qrsPageNumber:
        return FText + QString::number(Gen.Report.PageNumber());
    case TQRSysDataType::qrsDate:
        return FText + DateToStr(Now);
    case TQRSysDataType::qrsTime:
        return FText + TimeToStr(Now);
    case TQRSysDataType::qrsDateTime:
        return FText + DateToStr(Now) + QLatin1Char(' ') + TimeToStr(Now);
    case TQRSysDataType::qrsReportTitle:
        return FText + Gen.Report.ReportTitle();
    case TQRSysDataType::qrsDetailNo:
        return FText + QString::number(Gen.DetailNo);
    case TQRSysDataType::qrsDetailCount:
        return FText + QString::number(Gen.DetailCount);
    }
    return FText;
}

TQRMemo::TQRMemo(TQRCustomBand *Band, TComponent *AOwner) : TQRCustomLabel(Band, AOwner)
{
    // Wrapping is the one thing set differently from a plain label; rendering is inherited.
    SetWordWrap(true);
}

void TQRShape::Render(TQRGeneration &, TQRBandOutput &Out)
{
    TQRItem Item;
    Item.Pen = FPen;
    Item.Brush = FBrush;
    const QRectF R = FRect;
    // Each line copies the pen prepared in Item. Its two points become the top-left and
    // bottom-right corners, which is how DrawQRPage reads a line.
    auto Line = [&](QPointF A, QPointF B) {
        TQRItem L = Item;
        L.Kind = TQRItem::TKind::Line;
        L.Rect = QRectF(A, B);
        Out.Items.push_back(L);
    };
    switch (FShape) {
    case TQRShapeType::qrsRectangle:
    case TQRShapeType::qrsCircle:
        Item.Kind = FShape == TQRShapeType::qrsRectangle ? TQRItem::TKind::Rectangle : TQRItem::TKind::Ellipse;
        Item.Rect = R;
        Out.Items.push_back(Item);
        break;
    // Single lines run through the middle of the control, while the paired shapes below use its
    // edges.
    case TQRShapeType::qrsHorLine:
        Line({R.left(), R.center().y()}, {R.right(), R.center().y()});
        break;
    case TQRShapeType::qrsVertLine:
        Line({R.center().x(), R.top()}, {R.center().x(), R.bottom()});
        break;
    case TQRShapeType::qrsTopAndBottom:
        Line(R.topLeft(), R.topRight());
        Line(R.bottomLeft(), R.bottomRight());
        break;
    case TQRShapeType::qrsRightAndLeft:
        Line(R.topLeft(), R.bottomLeft());
        Line(R.topRight(), R.bottomRight());
        break;
    }
    Out.Bottom = std::max(Out.Bottom, R.bottom());
}

void TQRImage::Render(TQRGeneration &, TQRBandOutput &Out)
{
    // The fixed picture is the fallback when the dataset is closed, the field is missing or it is
    // null. Field data that cannot be decoded gives a null image, and then nothing is printed.
    QImage Picture = FPicture;
    if (FDataSet && FDataSet->Active())
        if (TField *F = FDataSet->FindField(FDataField); F && !F->IsNull())
            Picture = QImage::fromData(F->Value().toByteArray());
    if (Picture.isNull())
        return;
    QRectF R = FRect;
    // Unstretched, the picture keeps its own size, with each side limited to the control's. One of
    // 50 by 20 centred in 100 by 60 starts at 25, 20 within it.
    if (!FStretch) {
        const QSizeF Own(Picture.width(), Picture.height());
        const QSizeF Size = Own.boundedTo(R.size());
        const QPointF Corner = FCenter ? R.center() - QPointF(Size.width() / 2, Size.height() / 2) : R.topLeft();
        R = QRectF(Corner, Size);
    }
    TQRItem Item;
    Item.Kind = TQRItem::TKind::Image;
    Item.Rect = R;
    // Shared and constant, so copying the item does not copy the pixels.
    Item.Picture = std::make_shared<const QImage>(std::move(Picture));
    Out.Items.push_back(std::move(Item));
    // The control's box counts here, not the picture's, so the band's height does not vary with
    // the size of the image.
    Out.Bottom = std::max(Out.Bottom, FRect.bottom());
}

// Bands ---------------------------------------------------------------------

TQRCustomBand::TQRCustomBand(TQuickRep *Report, TQRBandType BandType, TComponent *AOwner)
    : TComponent(AOwner ? AOwner : (Report && Report->Owner() ? Report->Owner() : Report)), FReport(Report),
      FBandType(BandType)
{
    // The order in FBands matters: lookups by type take the first match, and groups nest in this
    // order, the first being the outermost.
    if (FReport) {
        FReport->FBands.push_back(this);
        FFont = FReport->Font();
    }
}

TQRCustomBand::~TQRCustomBand()
{
    // Controls can outlive the band, as it does not delete them here; without the null their
    // destructors would reach into a dead band.
    for (TQRPrintable *C : FControls)
        C->FBand = nullptr;
    if (FReport)
        std::erase(FReport->FBands, this);
}

double TQRCustomBand::Width() const
{
    return FReport ? FReport->PrintableWidth() : 0;
}

TQRChildBand *TQRCustomBand::ChildBand() const
{
    if (!FReport)
        return nullptr;
    // Searched on each call from the child's link to its parent, so there is no second pointer to
    // keep in step. If several bands name this one, the first is used.
    for (TQRCustomBand *B : FReport->Bands())
        if (auto *C = dynamic_cast<TQRChildBand *>(B); C && C->ParentBand() == this)
            return C;
    return nullptr;
}

TQRChildBand::TQRChildBand(TQuickRep *Report, TQRCustomBand *Parent, TComponent *AOwner)
    : TQRCustomBand(Report, TQRBandType::rbChild, AOwner), FParentBand(Parent)
{}

TQRGroup::TQRGroup(TQuickRep *Report, TComponent *AOwner) : TQRCustomBand(Report, TQRBandType::rbGroupHeader, AOwner)
{}

TQRSubDetail::TQRSubDetail(TQuickRep *Report, TComponent *AOwner)
    : TQRCustomBand(Report, TQRBandType::rbSubDetail, AOwner)
{}

// Report --------------------------------------------------------------------

QSizeF TQRPageSettings::SizeMM() const
{
    QSizeF Portrait;
    switch (PaperSize) {
    case TQRPaperSize::A4:
        Portrait = {210, 297};
        break;
    case TQRPaperSize::A3:
        Portrait = {297, 420};
        break;
    case TQRPaperSize::A5:
        Portrait = {148, 210};
        break;
    case TQRPaperSize::Letter:
        Portrait = {215.9, 279.4};
        break;
    case TQRPaperSize::Custom:
        Portrait = CustomSizeMM;
        break;
    }
    // Sizes above are given upright, a custom one included, so a custom 100 by 200 in landscape
    // becomes 200 by 100.
    return Orientation == TPrinterOrientation::poLandscape ? Portrait.transposed() : Portrait;
}

TPageSetup TQRPageSettings::Setup() const
{
    if (PaperSize == TQRPaperSize::A4)
        return TPageSetup::A4(Orientation);
    if (PaperSize == TQRPaperSize::A5)
        return TPageSetup::A5(Orientation);
    // SizeMM has already turned a landscape sheet; it is turned back because the setup receives
    // the upright size together with the orientation.
    const QSizeF Portrait = Orientation == TPrinterOrientation::poLandscape ? SizeMM().transposed() : SizeMM();
    return TPageSetup::Custom(Portrait.width(), Portrait.height(), Orientation);
}

TQuickRep::TQuickRep(TComponent *AOwner) : TComponent(AOwner)
{}

TQuickRep::~TQuickRep()
{
    // Bands that outlive the report lose their link to it, so their destructors do not search a
    // list that is gone.
    for (TQRCustomBand *B : FBands)
        B->FReport = nullptr;
}

TQRCustomBand *TQuickRep::BandOfType(TQRBandType Type) const
{
    for (TQRCustomBand *B : FBands)
        if (B->BandType() == Type)
            return B;
    return nullptr;
}

std::vector<TQRPrintable *> TQuickRep::AllControls() const
{
    std::vector<TQRPrintable *> All;
    for (TQRCustomBand *B : FBands)
        All.insert(All.end(), B->Controls().begin(), B->Controls().end());
    return All;
}

double TQuickRep::PrintableWidth() const
{
    // On A4 with side margins of 10 mm this is 190 / 25.4 * 96, about 718 pixels.
    return MMToQRPixels(FPage.SizeMM().width() - FPage.LeftMargin - FPage.RightMargin);
}

void TQuickRep::NewPage()
{
    // Only leaves a request: the break comes with the next band that PrintBand may move. Outside a
    // run there is nothing to break and the call has no effect.
    if (FGen)
        FGen->NewPagePending = true;
}

} // namespace qvn
