#include "HojaRutaAuxiliar.h"

#include <genew/data/Funciones.h>

#include <QRegularExpression>

namespace qvn {

QMap<QString, QStringList> SeccionesInstrucciones(const QString &Instrucciones)
{
    QMap<QString, QStringList> secciones;
    QString actual;
    for (const QString &linea : Instrucciones.split(QRegularExpression(QStringLiteral("\r\n|\n")))) {
        if (const QString cabecera = linea.section(u'=', 0, 0).trimmed(); SeccionesHojaRutaAuxiliar.contains(cabecera))
            actual = cabecera;
        if (!actual.isEmpty())
            secciones[actual] << linea;
    }
    return secciones;
}

QStringList CamposSeccion(const QStringList &Seccion)
{
    QStringList campos;
    for (const QString &linea : Seccion)
        if (linea.contains(QLatin1String("Camp=")))
            campos << linea.section(u'=', 1, 1).split(u';').value(3);
    return campos;
}

QList<TColumnaHoja> DisponerColumnas(const QStringList &Campos, const std::function<int(const QString &)> &AnchoCampo,
                                     int Ancho)
{
    qint64 suma = 0;
    for (const QString &campo : Campos)
        suma += AnchoCampo(campo);
    QList<TColumnaHoja> columnas;
    int izquierda = 0;
    for (const QString &campo : Campos) {
        const int ancho = suma == 0 ? 0 : int(qint64(AnchoCampo(campo)) * Ancho / suma);
        columnas << TColumnaHoja{campo, campo.contains(u' ') ? campo : AbreviarTexto(campo, 1), izquierda, ancho};
        izquierda += ancho;
    }
    return columnas;
}

} // namespace qvn
