/*
 * Describes one column of a dataset and converts its value between the form the dataset holds and
 * the forms callers ask for. The field keeps no value of its own: reads go through Held() and
 * writes through SetValue, both into the dataset. CoerceTo brings an incoming value to the
 * column's type; the As... readers, StoredValueText and FormatText lead the other way, out to
 * callers and the screen. A null or missing value reads as empty text, zero, false or EmptyDate.
 * Setters that alter how the column looks send deLayoutChange so that attached links can follow.
 */
#include "Field.h"

#include "DataSet.h"
#include "DatabaseError.h"
#include "NullVariant.h"
#include <platform/base/Variants.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/DateTime.h>
#include <platform/rtl/Formatting.h>

#include <QFile>
#include <algorithm>
#include <cmath>

namespace qvn {

const TMetaClass &TField::StaticMetaClass()
{
    // Built on the first call and shared by all fields afterwards.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TField"), &TComponent::StaticMetaClass())
            .Property(QStringLiteral("FieldName"), &TField::FieldName, &TField::SetFieldName)
            .Property(QStringLiteral("Required"), &TField::Required, &TField::SetRequired)
            .Property(QStringLiteral("ReadOnly"), &TField::ReadOnly, &TField::SetReadOnly)
            .Property(QStringLiteral("Visible"), &TField::Visible, &TField::SetVisible)
            .Property(QStringLiteral("DisplayLabel"), &TField::DisplayLabel, &TField::SetDisplayLabel)
            .Property(QStringLiteral("DisplayWidth"), &TField::DisplayWidth, &TField::SetDisplayWidth)
            .Property(QStringLiteral("DisplayFormat"), &TField::DisplayFormat, &TField::SetDisplayFormat)
            .Property(QStringLiteral("EditFormat"), &TField::EditFormat, &TField::SetEditFormat)
            .Property(QStringLiteral("EditMask"), &TField::EditMask, &TField::SetEditMask)
            .Property(QStringLiteral("Size"), &TField::Size, &TField::SetSize);
    return meta;
}

TField::TField(TComponent *AOwner, TDataSet *ADataSet, const QString &AFieldName, TFieldType ADataType, int ASize,
               TFieldKind AFieldKind)
    : TComponent(AOwner), fieldName_(AFieldName), dataType_(ADataType), fieldKind_(AFieldKind), size_(ASize)
{
    // A text field given size 0 gets 20 characters, because CoerceTo takes a size of 0 or less as
    // no limit at all.
    if (ADataType == TFieldType::ftString || ADataType == TFieldType::ftWideString ||
        ADataType == TFieldType::ftFixedChar)
        if (size_ == 0)
            size_ = 20;
    // Joining the dataset comes last, so that AddField receives a field whose name, type and size
    // are already settled.
    SetDataSet(ADataSet);
}

TField::~TField()
{
    if (dataSet_)
        dataSet_->RemoveField(this);
}

void TField::SetDataSet(TDataSet *ADataSet)
{
    if (ADataSet == dataSet_)
        return;
    // This method does not assign dataSet_ itself, so RemoveField and AddField have to keep the
    // pointer in step with the dataset's list. The old dataset lets go before the new one takes
    // the field, so that it is never in two lists.
    if (dataSet_)
        dataSet_->RemoveField(this);
    if (ADataSet)
        ADataSet->AddField(this);
}

void TField::SetFieldName(const QString &Value)
{
    // The check stands before the assignment, so a refused change leaves the old name in place.
    if (dataSet_)
        dataSet_->CheckInactive();
    fieldName_ = Value;
    // Without this, a look-up the dataset remembers under the old name could still lead to this
    // field.
    if (dataSet_)
        dataSet_->ForgetFoundFields();
}

void TField::Notification(TComponent *AComponent, TOperation Operation)
{
    TComponent::Notification(AComponent, Operation);
    if (Operation == TOperation::opRemove && AComponent == lookupDataSet_)
        lookupDataSet_ = nullptr;
}

void TField::SetLookupDataSet(TDataSet *Value)
{
    // The notification moves along with the pointer: the old dataset is left first, and the new
    // one reports its destruction to Notification, which then clears lookupDataSet_.
    if (lookupDataSet_)
        lookupDataSet_->RemoveFreeNotification(this);
    lookupDataSet_ = Value;
    if (Value)
        Value->FreeNotification(this);
}

bool TField::IsBlob() const
{
    switch (dataType_) {
    case TFieldType::ftBlob:
    case TFieldType::ftMemo:
    case TFieldType::ftGraphic:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

bool TField::IsNumeric() const
{
    switch (dataType_) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint:
        return true;
    default:
        return false;
    }
}

bool TField::IsText() const
{
    // The two memo types are text here and blobs in IsBlob at the same time. LoadFromFile relies
    // on this to decode them as UTF-8 instead of storing raw bytes.
    switch (dataType_) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        return true;
    default:
        return false;
    }
}

namespace {

bool IsFloatType(TFieldType type)
{
    return type == TFieldType::ftFloat || type == TFieldType::ftCurrency || type == TFieldType::ftBCD ||
           type == TFieldType::ftFMTBcd;
}

// A typed number, exact, read as VarToFloat reads it: the user's decimal separator without grouping, else a
// point (values written by code); none when neither.
std::optional<Decimal> TypedDecimal(const QString &text)
{
    // With a comma as the decimal separator, "1,5" is read by the first try, while "1.5" is left
    // to Decimal::Parse. Were the thousand separator kept, a point used for grouping could turn
    // "1.234" into 1234.
    TFormatSettings ungrouped = FormatSettings();
    ungrouped.ThousandSeparator = QChar();
    if (Decimal value; TryStrToDecimal(text, value, ungrouped))
        return value;
    return Decimal::Parse(text);
}

// The program's date texts, or ISO texts (values written by code); invalid when neither.
QDateTime TextToDateTime(const QString &text)
{
    TDateTime value;
    if (TryStrToDateTime(text.trimmed(), value))
        return value.ToQDateTime();
    return QDateTime::fromString(text.trimmed(), Qt::ISODate);
}

// A value as a whole number: an integer, as most values of whole-number fields are, needs no conversion.
qint64 IntegerOf(const QVariant &value)
{
    // The type test is what makes the cast valid: constData() points at an int only when the
    // variant holds one.
    return value.typeId() == QMetaType::Int ? *static_cast<const int *>(value.constData()) : VarToInt64(value);
}

bool IsDateType(TFieldType type)
{
    return type == TFieldType::ftDate || type == TFieldType::ftTime || type == TFieldType::ftDateTime;
}

} // namespace

int TField::Index() const
{
    // A field without a dataset has index -1. Otherwise the list is searched on each call, so the
    // result follows the current order of the fields.
    if (!dataSet_)
        return -1;
    const auto &list = dataSet_->FieldList();
    return int(std::find(list.begin(), list.end(), this) - list.begin());
}

void TField::SetVisible(bool Value)
{
    if (visible_ == Value)
        return;
    visible_ = Value;
    if (dataSet_)
        dataSet_->DataEvent(TDataEvent::deLayoutChange);
}

void TField::SetDisplayLabel(const QString &Value)
{
    // A label equal to the name is kept as empty, meaning "use the name", so it goes on following
    // the field when SetFieldName changes it later.
    displayLabel_ = Value == fieldName_ ? QString() : Value;
    if (dataSet_)
        dataSet_->DataEvent(TDataEvent::deLayoutChange);
}

int TField::DisplayWidth() const
{
    // A width of 0 counts as set; a negative one means unset, so SetDisplayWidth(-1) brings back
    // the default for the type. A text field of size 20 is then 20 wide.
    if (displayWidth_ >= 0)
        return displayWidth_;
    switch (dataType_) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar:
        return size_;
    case TFieldType::ftSmallint:
    case TFieldType::ftWord:
        return 6;
    case TFieldType::ftInteger:
    case TFieldType::ftAutoInc:
        return 11;
    case TFieldType::ftLargeint:
        return 15;
    case TFieldType::ftBoolean:
        return 5;
    case TFieldType::ftDate:
    case TFieldType::ftTime:
        return 10;
    case TFieldType::ftDateTime:
        return 18;
    default:
        return 10;
    }
}

void TField::SetDisplayWidth(int Value)
{
    displayWidth_ = Value;
    if (dataSet_)
        dataSet_->DataEvent(TDataEvent::deLayoutChange);
}

void TField::SetDisplayFormat(const QString &Value)
{
    displayFormat_ = Value;
    if (dataSet_)
        dataSet_->DataEvent(TDataEvent::deLayoutChange);
}

TAlignment TField::Alignment() const
{
    // An alignment that was set wins over the type's own, which puts numbers on the right and the
    // rest on the left.
    if (alignment_)
        return *alignment_;
    return IsNumeric() ? TAlignment::taRightJustify : TAlignment::taLeftJustify;
}

void TField::SetAlignment(TAlignment Value)
{
    alignment_ = Value;
    if (dataSet_)
        dataSet_->DataEvent(TDataEvent::deLayoutChange);
}

// Midnight on 30 December 1899 is day 0 of TDateTime's count, so a date field that holds it reads
// as 0 in AsFloat, just like a null one.
const QDateTime &TField::EmptyDate()
{
    // Made once: a local date-time costs a time zone look-up, and grids compare every date cell with it.
    static const QDateTime cero(QDate(1899, 12, 30), QTime(0, 0));
    return cero;
}

namespace {

// One row of the table below. Names have to be in lower case, because FieldTypeOfColumn lowers the
// column's type before comparing.
struct TDeclaredType
{
    QLatin1StringView name;
    TFieldType type;
};

// Sorted by length: a column's declared type is compared only with the names of its length, as every column of
// every opening asks for its type. Decimal columns read as floating point: BCD handling is off in the program.
constexpr TDeclaredType declaredTypes[] = {
    {QLatin1StringView("int"), TFieldType::ftInteger},
    {QLatin1StringView("bit"), TFieldType::ftBoolean},
    {QLatin1StringView("real"), TFieldType::ftFloat},
    {QLatin1StringView("date"), TFieldType::ftDate},
    {QLatin1StringView("time"), TFieldType::ftTime},
    {QLatin1StringView("text"), TFieldType::ftMemo},
    {QLatin1StringView("char"), TFieldType::ftFixedChar},
    {QLatin1StringView("float"), TFieldType::ftFloat},
    {QLatin1StringView("money"), TFieldType::ftCurrency},
    {QLatin1StringView("ntext"), TFieldType::ftMemo},
    {QLatin1StringView("image"), TFieldType::ftBlob},
    {QLatin1StringView("nchar"), TFieldType::ftFixedChar},
    {QLatin1StringView("bigint"), TFieldType::ftLargeint},
    {QLatin1StringView("binary"), TFieldType::ftBlob},
    {QLatin1StringView("tinyint"), TFieldType::ftSmallint},
    {QLatin1StringView("integer"), TFieldType::ftInteger},
    {QLatin1StringView("decimal"), TFieldType::ftFloat},
    {QLatin1StringView("numeric"), TFieldType::ftFloat},
    {QLatin1StringView("sysname"), TFieldType::ftString},
    {QLatin1StringView("smallint"), TFieldType::ftSmallint},
    {QLatin1StringView("datetime"), TFieldType::ftDateTime},
    {QLatin1StringView("datetime2"), TFieldType::ftDateTime},
    {QLatin1StringView("varbinary"), TFieldType::ftBlob},
    {QLatin1StringView("smallmoney"), TFieldType::ftCurrency},
    {QLatin1StringView("varchar(max)"), TFieldType::ftMemo},
    {QLatin1StringView("smalldatetime"), TFieldType::ftDateTime},
    {QLatin1StringView("nvarchar(max)"), TFieldType::ftMemo},
    {QLatin1StringView("uniqueidentifier"), TFieldType::ftString},
};
// A row added out of length order stops the build, as the binary search by length could otherwise
// miss names. Rows of equal length may stand in any order, since the search tries each of them.
static_assert(std::is_sorted(std::begin(declaredTypes), std::end(declaredTypes),
                             [](const TDeclaredType &a, const TDeclaredType &b) {
                                 return a.name.size() < b.name.size();
                             }));

} // namespace

// Tries the table first, then the sized varchar types, and last the type of the value itself.
// "nvarchar(50)" has 12 characters and is compared only with "varchar(max)"; that fails, so its
// prefix makes it ftString. "nvarchar(max)", with 13, is found in the table and becomes ftMemo.
TFieldType TField::FieldTypeOfColumn(const QString &declaredType, QMetaType::Type type)
{
    // Declared types come in lower case: one is lowered (a new string) only when lowering would change it.
    const bool lowered = std::none_of(declaredType.cbegin(), declaredType.cend(),
                                      [](QChar c) { return (c >= u'A' && c <= u'Z') || c.unicode() >= 0x80; });
    const QString t = lowered ? declaredType : declaredType.toLower();
    const auto bySize = [](const TDeclaredType &d, qsizetype size) { return d.name.size() < size; };
    // Starts at the first name of the same length and ends at the first longer one. For "image" it
    // passes over float, money and ntext before it matches.
    for (auto d = std::lower_bound(std::begin(declaredTypes), std::end(declaredTypes), t.size(), bySize);
         d != std::end(declaredTypes) && d->name.size() == t.size(); ++d)
        if (t == d->name)
            return d->type;
    // Has to follow the table search, or "varchar(max)" would be taken for a sized string instead
    // of a memo.
    if (t.startsWith(u"nvarchar") || t.startsWith(u"varchar"))
        return TFieldType::ftString;
    // The declared type did not settle it, so the type of the value decides, with text as the last
    // resort.
    switch (type) {
    case QMetaType::Int:
        return TFieldType::ftInteger;
    case QMetaType::LongLong:
        return TFieldType::ftLargeint;
    case QMetaType::Double:
        return TFieldType::ftFloat;
    case QMetaType::Bool:
        return TFieldType::ftBoolean;
    case QMetaType::QDateTime:
        return TFieldType::ftDateTime;
    case QMetaType::QDate:
        return TFieldType::ftDate;
    case QMetaType::QTime:
        return TFieldType::ftTime;
    case QMetaType::QByteArray:
        return TFieldType::ftBlob;
    default:
        return TFieldType::ftString;
    }
}

QVariant TField::Coerce(const QVariant &Value) const
{
    // The name is passed where it lies: only a value out of range names the field, and every write comes here.
    return CoerceTo(dataType_, size_, displayLabel_.isEmpty() ? fieldName_ : displayLabel_, Value);
}

// Converts a value to the form a field of the given type holds, using only its arguments, so no
// field is needed. Null stays null, and blank text becomes null for the number, boolean and date
// types; the text types have no such rule. Text that cannot be read as the type throws
// EConvertError, while a whole number out of range goes to DatabaseError.
QVariant TField::CoerceTo(TFieldType dataType_, int size_, const QString &name, const QVariant &Value)
{
    if (IsNullVariant(Value))
        return {};
    // A value of the kind the column keeps, as most are, is passed on as it is, without copying it on the way.
    const bool fromText = Value.data_ptr().type() == QMetaType::fromType<QString>();
    // Gives the reference below something to bind to when the value holds no string; text may be
    // read for its content only when fromText is true.
    static const QString noText;
    const QString &text = fromText ? *static_cast<const QString *>(Value.constData()) : noText;
    switch (dataType_) {
    case TFieldType::ftString:
    case TFieldType::ftWideString:
    case TFieldType::ftFixedChar: {
        if (fromText && (size_ <= 0 || text.size() <= size_))
            return Value;
        // Doubles and date-times are written with the same functions as in StoredValueText, so a
        // text field receives the text that a float or date-time field would show.
        QString s = Value.typeId() == QMetaType::Double ? FloatToStr(Value.toDouble())
                    : Value.typeId() == QMetaType::QDateTime
                        ? DateTimeToStr(TDateTime::FromQDateTime(Value.toDateTime()))
                        : Value.toString();
        // Text that is too long is cut without an error: size 5 turns "Madrid" into "Madri".
        return size_ > 0 && s.size() > size_ ? s.left(size_) : s;
    }
    case TFieldType::ftMemo:
    case TFieldType::ftWideMemo:
        return fromText ? Value : QVariant(Value.toString());
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger:
    case TFieldType::ftWord:
    case TFieldType::ftAutoInc:
    case TFieldType::ftLargeint: {
        if (fromText && text.trimmed().isEmpty())
            return {};
        const qint64 n = IntegerOf(Value);
        // The range of int serves ftInteger and ftAutoInc, and the narrower types replace it.
        // 40000 is accepted for ftWord but refused for ftSmallint, which ends at 32767. ftLargeint
        // leaves before the check with all 64 bits.
        qint64 low = std::numeric_limits<int>::min(), high = std::numeric_limits<int>::max();
        if (dataType_ == TFieldType::ftSmallint)
            low = -32768, high = 32767;
        else if (dataType_ == TFieldType::ftWord)
            low = 0, high = 65535;
        else if (dataType_ == TFieldType::ftLargeint)
            return n;
        if (n < low || n > high)
            DatabaseError(QStringLiteral("%1 is not a valid value for field '%2'. The allowed range is %3 to %4")
                              .arg(n)
                              .arg(name)
                              .arg(low)
                              .arg(high));
        // The range check has made this narrowing lossless, and a value kept as int takes the
        // short way through IntegerOf when it is read.
        return int(n);
    }
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency:
    case TFieldType::ftBCD:
    case TFieldType::ftFMTBcd: {
        if (fromText && text.trimmed().isEmpty())
            return {};
        // An exact amount stays exact; currency and BCD fields make every number one, a typed text read straight
        // into it, never through a double. Only a float field keeps a double.
        if (Value.metaType() == QMetaType::fromType<Decimal>())
            return Value;
        if (fromText && dataType_ != TFieldType::ftFloat) {
            if (const std::optional<Decimal> exact = TypedDecimal(text))
                return exact->ToVariant();
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text.trimmed()));
        }
        // Text reaches this line only for a float field, since the currency and BCD types have
        // returned or thrown above.
        const QVariant number = fromText ? QVariant(VarToFloat(Value)) : Value;
        // A number that Decimal does not take falls through to a double instead of failing.
        if (dataType_ != TFieldType::ftFloat)
            if (std::optional<Decimal> exact = Decimal::FromVariant(number))
                return exact->ToVariant();
        return VarToFloat(number);
    }
    case TFieldType::ftBoolean:
        if (fromText) {
            if (text.trimmed().isEmpty())
                return {};
            // As text only these two words are accepted, in any case, so "1" throws; a numeric 1
            // is left to VarToBool.
            if (text.compare(u"True", Qt::CaseInsensitive) == 0)
                return true;
            if (text.compare(u"False", Qt::CaseInsensitive) == 0)
                return false;
            throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
        }
        return VarToBool(Value);
    case TFieldType::ftDate:
    case TFieldType::ftTime:
    case TFieldType::ftDateTime: {
        QDateTime result;
        if (fromText) {
            if (text.trimmed().isEmpty())
                return {};
            result = TextToDateTime(text);
            // A time field gets a second chance with a bare time when the date readers fail. The
            // time is placed on the empty date, so "8:30" is held as half past eight on 30
            // December 1899.
            if (!result.isValid() && dataType_ == TFieldType::ftTime) {
                const QTime time = QTime::fromString(text.trimmed(), QStringLiteral("H:mm:ss"));
                const QTime shortTime = QTime::fromString(text.trimmed(), QStringLiteral("H:mm"));
                if (time.isValid() || shortTime.isValid())
                    result = QDateTime(EmptyDate().date(), time.isValid() ? time : shortTime);
            }
            if (!result.isValid()) {
                const char *what = dataType_ == TFieldType::ftDate   ? "date"
                                   : dataType_ == TFieldType::ftTime ? "time"
                                                                     : "date and time";
                throw EConvertError(QStringLiteral("'%1' is not a valid %2").arg(text, QLatin1String(what)));
            }
        } else if (Value.metaType() == QMetaType::fromType<TDateTime>()) {
            result = Value.value<TDateTime>().ToQDateTime();
        } else if (Value.typeId() == QMetaType::Double || Value.typeId() == QMetaType::Int) {
            // A number counts days from 30 December 1899, with the time of day as its fraction:
            // 1.5 is noon on 31 December 1899.
            result = TDateTime(Value.toDouble()).ToQDateTime();
        } else if (Value.typeId() == QMetaType::QDate) {
            result = QDateTime(Value.toDate(), QTime(0, 0));
        } else if (Value.typeId() == QMetaType::QTime) {
            // A time alone needs a day to become a date-time; the empty date is used, as for typed
            // times.
            result = QDateTime(EmptyDate().date(), Value.toTime());
        } else {
            result = Value.toDateTime();
            if (!result.isValid())
                throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(Value.toString()));
        }
        // A date field drops the time of day, whatever source it came from, so two values of the
        // same day compare equal.
        if (dataType_ == TFieldType::ftDate)
            result.setTime(QTime(0, 0));
        return result;
    }
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic:
        return Value.toByteArray();
    default:
        return Value;
    }
}

namespace {

// Stored holds a Decimal, read in place.
[[gnu::noinline]] QVariant DecimalAsDouble(const QVariant &Stored)
{
    return static_cast<const Decimal *>(Stored.constData())->ToDouble();
}

// A float field shows its value as a double, as it always has; AsBCD and AsCurrency read the exact
// amount a DECIMAL column handed over. Put inline, as every read of a field's value comes here: the
// conversion stays out of the way of the values that are shown as they are held.
inline QVariant ValueOfStored(TFieldType DataType, const QVariant &Stored)
{
    if (DataType == TFieldType::ftFloat && Stored.data_ptr().type() == QMetaType::fromType<Decimal>())
        return DecimalAsDouble(Stored);
    return Stored;
}

} // namespace

QVariant TField::Value() const
{
    const QVariant *v = Held();
    return v ? ValueOfStored(dataType_, *v) : QVariant();
}

// Unlike Value(), this hands over what the dataset holds unchanged, so an exact Decimal in a float
// field stays a Decimal.
QVariant TField::StoredValue() const
{
    const QVariant *v = Held();
    return v ? *v : QVariant();
}

namespace {

// Out of line, so that the field reads that check for it stay short enough to put inline.
[[noreturn, gnu::cold, gnu::noinline]] void NoDataSet(const TField &field)
{
    DatabaseError(QStringLiteral("Field '%1' has no dataset").arg(field.DisplayName()));
}

} // namespace

// Returns a pointer to the value inside the dataset, or null when there is none, so callers test
// for a null pointer as well as a null variant. They use the pointer at once and do not keep it. A
// field without a dataset throws.
const QVariant *TField::Held() const
{
    if (!dataSet_)
        NoDataSet(*this);
    return dataSet_->HeldValue(this);
}

void TField::SetValue(const QVariant &Value)
{
    if (!dataSet_)
        NoDataSet(*this);
    dataSet_->SetFieldValue(this, Value);
}

bool TField::IsNull() const
{
    const QVariant *v = Held();
    return !v || IsNullVariant(*v);
}

QVariant TField::OldValue() const
{
    // A field without a dataset answers with an empty variant here, where Value() would throw.
    return dataSet_ ? dataSet_->GetOldValue(this) : QVariant();
}

QString TField::AsString() const
{
    const QVariant *held = Held();
    return held ? StoredValueText(dataType_, *held) : QString();
}

QString TField::StoredValueText(TFieldType DataType, const QVariant &Stored)
{
    // These types are written through a double, so the trailing zeros of an exact amount are not
    // shown: 2.50 comes out as 2.5, with the program's decimal separator.
    if (IsFloatType(DataType)) {
        const QVariant v = ValueOfStored(DataType, Stored);
        return IsNullVariant(v) ? QString() : FloatToStr(v.toDouble());
    }
    // Other fields show their value as they hold it, without a copy.
    if (IsNullVariant(Stored))
        return {};
    const QVariant &v = Stored;
    if (DataType == TFieldType::ftBoolean)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (DataType == TFieldType::ftDate)
        return DateToStr(TDateTime::FromQDateTime(v.toDateTime()));
    if (DataType == TFieldType::ftTime)
        return TimeToStr(TDateTime::FromQDateTime(v.toDateTime()));
    if (DataType == TFieldType::ftDateTime)
        return DateTimeToStr(TDateTime::FromQDateTime(v.toDateTime()));
    // Latin-1 gives one character for each byte, so any content can be turned into text without a
    // decoding error.
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

void TField::SetAsString(const QString &Value)
{
    SetValue(Value);
}

qint64 TField::AsLargeInt() const
{
    if (IsFloatType(dataType_)) {
        const QVariant v = Value();
        // Rounds to the nearest whole number with halves away from zero: 2.5 gives 3 and -2.5
        // gives -3.
        return IsNullVariant(v) ? 0 : qint64(std::llround(v.toDouble()));
    }
    const QVariant *v = Held();
    if (!v || IsNullVariant(*v))
        return 0;
    return IntegerOf(*v);
}

double TField::AsFloat() const
{
    const QVariant v = Value();
    if (IsNullVariant(v))
        return 0;
    // Noon on 1 January 1900 gives 2.5.
    if (IsDateType(dataType_)) // days since the empty date, as the platform counts them
        return TDateTime::FromQDateTime(v.toDateTime()).Value();
    return VarToFloat(v);
}

Decimal TField::AsCurrency() const
{
    // Brings the exact amount to four decimals, the scale of the Currency type.
    return AsBCD().Rescaled(4);
}

Decimal TField::AsBCD() const
{
    // Reads the held value and not Value(), which would turn the Decimal of a float field into a
    // double and lose its exactness.
    const QVariant *held = Held();
    if (!held || IsNullVariant(*held))
        return {};
    const QVariant &v = *held;
    std::optional<Decimal> exacto = Decimal::FromVariant(v);
    if (!exacto && v.typeId() == QMetaType::QString)
        exacto = TypedDecimal(v.toString()); // a text in the user's format
    if (!exacto)
        throw EConvertError(QStringLiteral("'%1' is not a valid BCD value").arg(v.toString()));
    const bool bcd = dataType_ == TFieldType::ftBCD || dataType_ == TFieldType::ftFMTBcd;
    // For the BCD types a positive size is the number of decimals to return; the other types keep
    // the scale the amount already has.
    return bcd && size_ > 0 ? exacto->Rescaled(size_) : *exacto;
}

QDateTime TField::AsDateTime() const
{
    // A date field's value is read in place, not copied first: what it holds is a date and time.
    if (IsDateType(dataType_)) {
        const QVariant *held = Held();
        if (!held || IsNullVariant(*held))
            return EmptyDate();
        // The type test guards the direct read; a value held in another form is converted instead.
        return held->data_ptr().type() == QMetaType::fromType<QDateTime>()
                   ? *static_cast<const QDateTime *>(held->constData())
                   : held->toDateTime();
    }
    const QVariant v = Value();
    if (IsNullVariant(v))
        return EmptyDate();
    // A text is read in the program's own date formats first, which QVariant's conversion does not
    // know. Text that is no date throws, whereas a null value has already given EmptyDate.
    const QDateTime result = v.typeId() == QMetaType::QString ? TextToDateTime(v.toString()) : v.toDateTime();
    if (!result.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(v.toString()));
    return result;
}

bool TField::AsBoolean() const
{
    const QVariant v = Value();
    if (IsNullVariant(v))
        return false;
    if (dataType_ == TFieldType::ftBoolean)
        return v.toBool();
    return VarToBool(v);
}

QString TField::FormatText(bool displayText) const
{
    const QVariant v = Value();
    if (IsNullVariant(v))
        return {};
    // The empty date stands for no date: it shows as nothing, never as 30/12/1899.
    if (displayText && (dataType_ == TFieldType::ftDate || dataType_ == TFieldType::ftDateTime) &&
        AsDateTime() == EmptyDate())
        return {};
    // When editing without an edit format this picks displayFormat_, but the tests below then pass
    // over it. A number with the display mask "#,##0.00" is therefore edited as the plain text of
    // AsString, without grouping.
    const QString &format = displayText || editFormat_.isEmpty() ? displayFormat_ : editFormat_;
    // The screen's text: a value below one keeps its zero whatever the mask ("#,###.##": 0,85).
    if (IsNumeric() && !format.isEmpty() && (displayText || !editFormat_.isEmpty()))
        return DisplayFloat(format, v.toDouble());
    if (IsDateType(dataType_) && displayText && !format.isEmpty())
        return FormatDateTime(format, TDateTime::FromQDateTime(v.toDateTime()));
    // Currency without a mask still shows grouping and two decimals: 1234.5 appears as 1,234.50
    // with English separators.
    if (dataType_ == TFieldType::ftCurrency && displayText)
        return FormatFloat(QStringLiteral("#,##0.00"), v.toDouble());
    return AsString();
}

QString TField::GetText(bool displayText) const
{
    // A handler replaces the field's own formatting entirely. It starts from an empty text, so if
    // it assigns nothing, nothing is shown.
    if (onGetText_) {
        QString text;
        onGetText_(const_cast<TField *>(this), text, displayText);
        return text;
    }
    return FormatText(displayText);
}

void TField::SetText(const QString &Value)
{
    // A handler takes over the whole write: the field gets no value here unless the handler sets
    // one.
    if (onSetText_)
        onSetText_(this, Value);
    else
        SetAsString(Value);
}

void TField::LoadFromFile(const QString &FileName)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Cannot open file \"%1\"").arg(FileName));
    // The file is read whole into memory before the field is touched, so one that cannot be opened
    // leaves the value as it was.
    const QByteArray bytes = file.readAll();
    if (IsText())
        SetValue(QString::fromUtf8(bytes));
    else
        SetValue(bytes);
}

void TField::SaveToFile(const QString &FileName) const
{
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EDatabaseError(QStringLiteral("Cannot create file \"%1\"").arg(FileName));
    const QVariant v = Value();
    // Bytes are written as they are and the rest as UTF-8 text, which is how LoadFromFile reads
    // text fields back. A null value produces an empty file.
    const QByteArray bytes = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    file.write(bytes);
}

void TField::Changed()
{
    // SetValue does not run this handler itself; that is left to a call of this method.
    if (onChange_)
        onChange_(this);
}

} // namespace qvn
