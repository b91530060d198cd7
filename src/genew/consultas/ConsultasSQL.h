// The rules of the SQL query tool that need no window: who may run a saved
// query, the editor's trailing comma, the
// outer ORDER BY a title click edits, and the texts of the results chart.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

class TDataSet;

// True when the "," list of user codes is empty or holds the code.
bool UsuarioAutorizadoConsulta(const QString &UsuariosAutorizados, const QString &CodigoUsuario);

// The text with the trailing comma of its last line removed: when the
// character before the last one of that line is "," (insertions end with ", ").
QString QuitarComaFinal(const QString &Texto);

// The statement ordered by the field: its outer ORDER BY clause (outside
// literals, comments and parentheses) replaced, or one added at its end.
QString SentenciaOrdenadaPor(const QString &Sentencia, const QString &Campo);
// The statement without its outer ORDER BY clause (unchanged when it has none).
QString SentenciaSinOrdenadoPor(const QString &Sentencia);

// The chart viewer's texts for the first N rows of the numeric fields of a
// result, the rest summed into "Otros"; fields Oculto names are left out.
struct TTextosGrafico
{
    QString Parametros;
    QString Datos;
};
TTextosGrafico TextosGrafico(TDataSet &Datos, int N, bool Tarta, const QString &Titulo,
                             const std::function<bool(const QString &Campo)> &Oculto);

} // namespace qvn
