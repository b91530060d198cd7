// Typing into a data grid's cell as a user does, with the keys delivered to
// the grid's view: the first key opens the cell's editor (or the editor left
// open by the last Tab takes it all), the rest goes into the editor, and Tab
// leaves the cell for the next column.
#pragma once

#include <QAbstractItemView>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace qvn::test {

inline void EscribirCeldaRejilla(QAbstractItemView *Vista, const QString &Texto)
{
    QWidget *editor = Vista->indexWidget(Vista->currentIndex());
    const QString resto = editor ? Texto : Texto.mid(1);
    if (!editor) {
        QTest::keyClicks(Vista, Texto.left(1));
        editor = Vista->indexWidget(Vista->currentIndex());
    }
    ASSERT_NE(editor, nullptr) << Texto.toStdString();
    // A list's editor types into its line; one that kept its value beside the
    // first key has it selected and typed over, as a user does.
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        edit = editor->findChild<QLineEdit *>();
    QWidget *linea = edit ? static_cast<QWidget *>(edit) : editor;
    if (edit && edit->text() != Texto.left(1) && resto.size() < Texto.size()) {
        QTest::keyClick(edit, Qt::Key_End);
        QTest::keyClick(edit, Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(edit, Texto);
    } else
        QTest::keyClicks(linea, resto);
    QTest::keyClick(editor, Qt::Key_Tab);
}

} // namespace qvn::test
