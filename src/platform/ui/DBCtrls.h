// The data-aware controls: each follows one field of a dataset through a
// data source (TFieldDataLink), showing the current row's value and writing
// what the user types back into the field, which puts the dataset in edit
// mode when the data source's AutoEdit allows it; the value is written when
// the control is left or the dataset posts. Edit, memo, check box, combo box,
// lookup combo box, text label, image, and the navigator that moves through
// and edits the dataset.
#pragma once

#include "StdCtrls.h"

#include <platform/data/DataSource.h>
#include <platform/data/Field.h>

namespace qvn {

// The link to the field, shared by every data-aware control.
template <class W> class TDBControl : public TWidgetControl<W>
{
public:
    TDBControl(TComponent *AOwner, QWidget *AParent) : TWidgetControl<W>(AOwner, AParent) {}
    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *Value) { link_.SetDataSource(Value); }
    QString DataField() const { return link_.FieldName(); }
    void SetDataField(const QString &Value) { link_.SetFieldName(Value); }
    TField *Field() const { return link_.Field(); }
    bool ReadOnly() const { return link_.ReadOnly(); }
    void SetReadOnly(bool Value) { link_.SetReadOnly(Value); }

protected:
    // The user changed the value: edit the dataset, or refuse the change.
    bool BeginChange()
    {
        if (!link_.CanModify() || !link_.Edit()) {
            link_.Reset();
            return false;
        }
        link_.Modified();
        return true;
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        W::focusOutEvent(event);
        if (link_.Editing())
            link_.UpdateRecord();
    }
    TFieldDataLink link_;
};

class TDBEdit : public TDBControl<QLineEdit>
{
    QVN_PUBLISHED
public:
    TDBEdit(TComponent *AOwner, QWidget *AParent);
    QString Text() const { return text(); }
};

class TDBMemo : public TDBControl<QPlainTextEdit>
{
    QVN_PUBLISHED
public:
    TDBMemo(TComponent *AOwner, QWidget *AParent);
    QString Text() const { return toPlainText(); }

private:
    bool showing_ = false;
};

class TDBCheckBox : public TDBControl<QCheckBox>
{
    QVN_PUBLISHED
public:
    TDBCheckBox(TComponent *AOwner, QWidget *AParent);
    QString Caption() const { return text(); }
    void SetCaption(const QString &Value) { setText(Value); }
    bool Checked() const { return isChecked(); }
    // For a text field: the texts stored for checked and unchecked ("S"/"N").
    void SetValueChecked(const QString &Value) { valueChecked_ = Value; }
    void SetValueUnchecked(const QString &Value) { valueUnchecked_ = Value; }

private:
    QString valueChecked_ = QStringLiteral("True");
    QString valueUnchecked_ = QStringLiteral("False");
};

// csDropDown (the default) takes typed text; csDropDownList offers the list only.
class TDBComboBox : public TDBControl<QComboBox>
{
    QVN_PUBLISHED
public:
    TDBComboBox(TComponent *AOwner, QWidget *AParent);
    void SetItems(const QStringList &Value);
    void SetStyle(TComboBoxStyle Value);
    QString Text() const { return currentText(); }
    int ItemHeight() const { return ComboItemHeight(this); }
    void SetItemHeight(int Value) { SetComboItemHeight(this, Value); }

private:
    void ShowText(const QString &Value);
    bool showing_ = false;
};

// Shows ListField of the rows of ListSource and writes the chosen row's KeyField into DataField.
class TDBLookupComboBox : public TDBControl<QComboBox>
{
    QVN_PUBLISHED
public:
    TDBLookupComboBox(TComponent *AOwner, QWidget *AParent);
    TDataSource *ListSource() const { return listLink_.DataSource(); }
    void SetListSource(TDataSource *Value);
    void SetKeyField(const QString &Value);
    void SetListField(const QString &Value);
    QVariant KeyValue() const { return currentData(); }
    QString Text() const { return currentText(); }

private:
    class TListLink : public TDataLink
    {
    public:
        std::function<void()> OnChange;

    protected:
        void ActiveChanged() override { OnChange(); }
        void DataSetChanged() override { OnChange(); }
        void DataSetScrolled() override {}
    };
    void LoadList();
    void ShowKey();

    TListLink listLink_;
    QString keyField_;
    QString listField_;
    bool showing_ = false;
    bool loading_ = false;
};

class TDBText : public TDBControl<QLabel>
{
    QVN_PUBLISHED
public:
    TDBText(TComponent *AOwner, QWidget *AParent);
    QString Caption() const { return text(); }
};

class TDBImage : public TDBControl<QLabel>
{
    QVN_PUBLISHED
public:
    TDBImage(TComponent *AOwner, QWidget *AParent);
};

enum class TNavigateBtn
{
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};

class TDBNavigator : public TWidgetControl<QWidget>
{
    QVN_PUBLISHED
public:
    TDBNavigator(TComponent *AOwner, QWidget *AParent);
    TDataSource *DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource *Value) { link_.SetDataSource(Value); }
    void BtnClick(TNavigateBtn Button);
    bool ButtonEnabled(TNavigateBtn Button) const;
    // Only these buttons are shown (all of them until set).
    void SetVisibleButtons(const std::vector<TNavigateBtn> &Buttons);
    bool ButtonVisible(TNavigateBtn Button) const;

private:
    class TNavLink : public TDataLink
    {
    public:
        std::function<void()> OnChange;

    protected:
        void ActiveChanged() override { OnChange(); }
        void EditingChanged() override { OnChange(); }
        void DataSetChanged() override { OnChange(); }
    };
    void UpdateButtons();
    void FocusGrid();

    TNavLink link_;
    std::vector<QToolButton *> buttons_;
};

} // namespace qvn
