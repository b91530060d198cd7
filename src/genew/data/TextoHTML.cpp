#include "TextoHTML.h"

#include <QList>
#include <QPair>

namespace qvn {

QString FmtTextoHTML(const QString &Atributos, const QString &Texto)
{
    static const QList<QPair<QString, QString>> colores = {{QStringLiteral("Color=Rojo"), QStringLiteral("red")},
                                                           {QStringLiteral("Color=Azul"), QStringLiteral("blue")},
                                                           {QStringLiteral("Color=Verde"), QStringLiteral("green")},
                                                           {QStringLiteral("Color=Amarillo"), QStringLiteral("yellow")},
                                                           {QStringLiteral("Color=Cyan"), QStringLiteral("cyan")},
                                                           {QStringLiteral("Color=Magenta"), QStringLiteral("magenta")},
                                                           {QStringLiteral("Color=Morado"), QStringLiteral("purple")}};
    QString texto = Texto;
    for (const QString &atributo : Atributos.split(u',')) {
        const QString a = atributo.trimmed();
        if (a == u"Negrita") {
            texto = QStringLiteral("<b>") + texto + QStringLiteral("</b>");
            continue;
        }
        for (const auto &[nombre, color] : colores)
            if (a == nombre)
                texto = QStringLiteral("<font color=\"%1\">").arg(color) + texto + QStringLiteral("</font>");
    }
    return texto;
}

} // namespace qvn
