/*
 * Fills a drop-down with one entry for each row given, the description as its text and the code as
 * its data, so that choosing and reading go by code and not by the text shown.
 */
#include "CajaFormatoImpreso.h"

namespace qvn {

const TMetaClass &TCajaFormatoImpreso::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TCajaFormatoImpreso"), &TComboBox::StaticMetaClass());
    return meta;
}

TCajaFormatoImpreso::TCajaFormatoImpreso(TComponent *AOwner, QWidget *AParent) : TComboBox(AOwner, AParent)
{
    SetStyle(TComboBoxStyle::csDropDownList);
}

TCajaFormatoImpreso *TCajaFormatoImpreso::Crear(TForm &Form, QWidget *Padre, TBounds Etiqueta, TBounds Caja)
{
    Form.Add<TLabel>(Padre, QStringLiteral("LabelFormatoImpreso"), Etiqueta,
                     [](TLabel &l) { l.SetCaption(QStringLiteral("Formato del Impreso")); });
    return Form.Add<TCajaFormatoImpreso>(Padre, QStringLiteral("EditFormatoImpreso"), Caja);
}

void TCajaFormatoImpreso::Cargar(const QList<QVariantMap> &Filas, const QString &Preseleccionado)
{
    // Old entries go first, so loading again replaces the list instead of adding to it.
    clear();
    for (const QVariantMap &fila : Filas)
        addItem(fila.value(QStringLiteral("Descripcion")).toString(), fila.value(QStringLiteral("Codigo")).toString());
    setCurrentIndex(Preseleccionado.isEmpty() ? (count() > 0 ? 0 : -1) : findData(Preseleccionado));
}

QString TCajaFormatoImpreso::Elegido() const
{
    return currentData().toString();
}

bool TCajaFormatoImpreso::Elegir(const QString &Codigo)
{
    const int indice = findData(Codigo);
    // Tested before the index is set, since -1 would leave the box with nothing chosen.
    if (indice < 0)
        return false;
    setCurrentIndex(indice);
    return true;
}

} // namespace qvn
