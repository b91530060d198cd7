#include <genew/modulo/AvisosTexto.h>

#include <genew/data/Funciones.h>
#include <genew/modulo/ModuloDatos.h>

namespace qvn {

QString ExtraerAviso(const QString &Tipo, const QString &TextoAviso)
{
    if (TextoAviso.trimmed().isEmpty())
        return {};
    QStringList lineas = LineasDeTexto(TextoAviso);
    for (qsizetype i = 0; i < lineas.size(); ++i)
        if (lineas[i].trimmed() == Tipo.trimmed()) {
            lineas.remove(0, i + 1);
            break;
        }
    for (qsizetype i = 0; i < lineas.size(); ++i)
        if (lineas[i].contains(QLatin1String("Aviso de")) || lineas[i].contains(QLatin1String("Observaciones de"))) {
            lineas.resize(i);
            break;
        }
    return TextoDeLineas(lineas).trimmed();
}

void MostrarAviso(const QString &Tipo, const QString &TextoAviso)
{
    const QString aviso = ExtraerAviso(Tipo, TextoAviso);
    const auto &visor = TModuloDatos::Ganchos().VisualizarDetalle;
    if (aviso.isEmpty() || !visor)
        return;
    QString titulo = Tipo.trimmed();
    if (titulo.endsWith(QLatin1Char(':')))
        titulo.chop(1);
    visor(titulo, aviso);
}

} // namespace qvn
