// The group bar of a side menu: a scrolling column of groups, each a caption
// bar that opens and closes a list of rows. A row shows an icon and a caption
// at an indent level and keeps the object it stands for; a row with a click
// handler is a link, one without is a heading (or, disabled, a separator).
#pragma once

#include "TControl.h"

#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <functional>
#include <vector>

class QVBoxLayout;

namespace qvn {

class TGroupBar;
class TGroupBarGroup;
class TGroupItem;

using TGroupItemEvent = std::function<void(TGroupItem *Item)>;

// A row is a flat button: its caption starts at its indent; a caption wider
// than the bar goes on in further lines, broken between words, and the row
// grows to hold them, so that no name is shown cut.
class TGroupItem : public QPushButton
{
public:
    explicit TGroupItem(QWidget *Parent);

    QString Caption() const { return text(); }
    void SetCaption(const QString &Value) { setText(Value); }
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool Value) { setEnabled(Value); }
    // The row's own flag: a row of a closed group stays Visible.
    bool Visible() const { return !isHidden(); }
    void SetVisible(bool Value) { setVisible(Value); }
    QString Hint() const { return toolTip(); }
    void SetHint(const QString &Value) { setToolTip(Value); }
    int IndentLevel() const { return indentLevel_; }
    void SetIndentLevel(int Value);
    void SetImage(const QPixmap &Value);
    QColor FontColor() const { return fontColor_; }
    void SetFontColor(const QColor &Value);
    // The height of a row of one line.
    void SetHeight(int Value);
    // The caption as the row draws it at its present width, its lines
    // separated by "\n".
    QString ShownCaption() const;
    // What the row stands for (a menu item of the side menu).
    TComponent *Data() const { return data_; }
    void SetData(TComponent *Value) { data_ = Value; }

    // Runs OnClick (only an enabled row answers the mouse).
    void Click();
    QVN_EVENT(TGroupItemEvent, OnClick)

protected:
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;

private:
    void ApplyStyle();
    // The width the caption's text has at the row's present width.
    int TextWidth() const;
    // A row of more lines is as much taller as they need.
    void FitHeight();

    TComponent *data_ = nullptr;
    QColor fontColor_;
    int indentLevel_ = 0;
    int lineHeight_ = 0;
};

class TGroupBarGroup : public QWidget
{
public:
    explicit TGroupBarGroup(QWidget *Parent);

    QString Caption() const;
    void SetCaption(const QString &Value);
    bool Opened() const { return opened_; }
    void SetOpened(bool Value);
    // The height a group drawn as a fixed box takes when open; the rows decide here.
    int OpenedHeight() const { return openedHeight_; }
    void SetOpenedHeight(int Value) { openedHeight_ = Value; }
    void SetCaptionHeight(int Value);
    void SetItemHeight(int Value) { itemHeight_ = Value; }
    void SetGroupFont(const QFont &Value);

    int ItemCount() const { return static_cast<int>(items_.size()); }
    TGroupItem *Items(int Index) const { return items_.at(Index); }
    TGroupItem *AddItem(const QString &Caption);

private:
    QToolButton *caption_;
    QWidget *body_;
    QVBoxLayout *rows_;
    std::vector<TGroupItem *> items_;
    bool opened_ = true;
    int openedHeight_ = 0;
    int itemHeight_ = 0;
};

class TGroupBar : public TWidgetControl<QScrollArea>
{
    QVN_PUBLISHED
public:
    TGroupBar(TComponent *AOwner, QWidget *AParent);

    int GroupCount() const { return static_cast<int>(groups_.size()); }
    TGroupBarGroup *Groups(int Index) const { return groups_.at(Index); }
    TGroupBarGroup *AddGroup(const QString &Caption);
    void ClearGroups();
    // The margin around and between the groups.
    void SetGroupBorderSize(int Value);
    void OpenAll();
    void CloseAll();

private:
    QWidget *content_;
    QVBoxLayout *column_;
    std::vector<TGroupBarGroup *> groups_;
};

} // namespace qvn
