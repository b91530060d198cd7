#include "UtilidadesDialogos.h"

#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/rtl/Conversions.h>
#include <platform/ui/Application.h>
#include <platform/ui/TForm.h>

#include <QGuiApplication>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>

namespace qvn {

void LeerFormato(const QString &Formato, TGeometriaDialogo &Geometria, bool ConservarNoEnteros)
{
    QString texto = Formato.trimmed();
    if (texto.endsWith(QLatin1Char(';')))
        texto.chop(1);
    const QStringList partes = texto.split(QLatin1Char(','));
    int *destinos[] = {&Geometria.Left, &Geometria.Top, &Geometria.Width, &Geometria.Height};
    for (int i = 0; i < 4; ++i) {
        int valor = 0;
        if (i < partes.size() && TryStrToInt(partes[i].trimmed(), valor))
            *destinos[i] = valor;
        else if (!ConservarNoEnteros)
            *destinos[i] = 0;
    }
}

void LeerDimension(const QString &Formato, TDimensionDialogo &Dimension)
{
    const QStringList partes = Formato.split(QLatin1Char(','));
    int ancho = Dimension.Width;
    int alto = Dimension.Height;
    TryStrToInt(partes.value(0).trimmed(), ancho);
    TryStrToInt(partes.value(1).trimmed(), alto);
    if (ancho != 0 || alto != 0)
        Dimension = {ancho, alto};
}

void ColocarDialogo(TForm &Form, const TGeometriaDialogo &Geometria)
{
    if (Geometria.Width > 0)
        Form.resize(Geometria.Width, Form.height());
    if (Geometria.Height > 0)
        Form.resize(Form.width(), Geometria.Height);
    if (Geometria.Left != 0 || Geometria.Top != 0) {
        Form.SetPosition(TPosition::poDesigned);
        Form.move(Geometria.Left, Geometria.Top);
        return;
    }
    QRect zona;
    if (const TForm *principal = Application().MainForm(); principal && principal != &Form)
        zona = principal->frameGeometry();
    else if (const QScreen *pantalla = QGuiApplication::primaryScreen())
        zona = pantalla->availableGeometry();
    if (zona.isValid())
        Form.move(zona.left() + (zona.width() - Form.width()) / 2, zona.top() + (zona.height() - Form.height()) / 2);
}

TGeometriaDialogo GeometriaActual(const TForm &Form)
{
    return {Form.x(), Form.y(), Form.width(), Form.height()};
}

std::function<bool(QPrinter &)> &DialogoImpresion()
{
    static std::function<bool(QPrinter &)> dialogo = [](QPrinter &Impresora) {
        QPrintDialog dialogoImpresion(&Impresora);
        return dialogoImpresion.exec() == QDialog::Accepted;
    };
    return dialogo;
}

QString LineaDeValor(const QString &Valor)
{
    QString linea = Valor;
    linea.replace(QStringLiteral("\r\n"), QStringLiteral("·"));
    linea.replace(QLatin1Char('\n'), QStringLiteral("·"));
    linea.replace(QLatin1Char('\r'), QStringLiteral("·"));
    return linea;
}

QString ValorDeLinea(const QString &Linea)
{
    QString valor = Linea;
    return valor.replace(QStringLiteral("·"), QStringLiteral("\r\n"));
}

namespace {

std::optional<Decimal> NumeroDeValor(const QVariant &Valor)
{
    if (Valor.typeId() == QMetaType::Bool)
        return std::nullopt;
    if (Valor.typeId() != QMetaType::QString)
        return Decimal::FromVariant(Valor);
    // A text is a number as the user writes it.
    Decimal numero;
    if (!TryStrToDecimal(Valor.toString(), numero))
        return std::nullopt;
    return numero;
}

} // namespace

Decimal TotalColumna(TDataSet &Datos, const QString &Campo)
{
    // Going back to the first row may read the table again: the field is looked up after it.
    Datos.First();
    const TField *campo = Datos.FindField(Campo);
    Decimal total;
    for (; campo && !Datos.Eof(); Datos.Next())
        if (const std::optional<Decimal> valor = NumeroDeValor(campo->Value()))
            total += *valor;
    return total;
}

} // namespace qvn
