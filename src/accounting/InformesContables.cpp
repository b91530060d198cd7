// The accounting reports' group checks against the chart of accounts and
// the annual report document of TMDContabilidad.
#include <accounting/MDContabilidad.h>

#include "ValoresContabilidad.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/listados/ListadosModulo.h>

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace qvn {

namespace {

// A report line: its report and the clean items of its groups, in order up to the first empty one.
struct TLineaInforme
{
    int Informe = 0;
    QStringList Items;
};

QList<TLineaInforme> LineasInformes(int DesdeInforme, int HastaInforme)
{
    QList<TLineaInforme> lineas;
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT NumeroInforme, DatosAgrupacion FROM LINFORC WHERE NumeroInforme >= ? AND "
                                  "NumeroInforme <= ? ORDER BY NumeroInforme, CodigoAgrupacion"),
                   {DesdeInforme, HastaInforme})) {
        TLineaInforme linea{fila.value(QStringLiteral("NumeroInforme")).toInt(), {}};
        // Reading ends at the first item that cleaning leaves empty: "430,-[431],,572" gives "430"
        // and "431", and "572" is not reached.
        for (const QString &item : fila.value(QStringLiteral("DatosAgrupacion")).toString().split(u',')) {
            const QString limpio = LimpiarItemAgrupacion(item);
            if (limpio.isEmpty())
                break;
            linea.Items << limpio;
        }
        lineas << linea;
    }
    return lineas;
}

// "report=code" of every report line whose code is a group code: an item
// equal to it names that line, not an account group.
QSet<QString> CodigosLineasInformes(int Digitos)
{
    // The keys cover every report, not just a range, and must be looked up in this same
    // number=code form. Codes of Digitos characters or more can be left out because both callers
    // look up shorter ones only.
    QSet<QString> codigos;
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT DISTINCT NumeroInforme, CodigoAgrupacion FROM LINFORC WHERE "
                                  "LEN(CodigoAgrupacion) < ?"),
                   {Digitos}))
        codigos.insert(fila.value(QStringLiteral("NumeroInforme")).toString() + u'=' +
                       fila.value(QStringLiteral("CodigoAgrupacion")).toString().trimmed());
    return codigos;
}

// A value as rich text shows it literally: the control characters escaped,
// the line breaks as paragraphs, Latin-1 letters by their code and whatever
// is past Latin-1 as Unicode.
QString TextoRTF(const QString &Valor)
{
    QString texto;
    for (const QChar c : Valor) {
        if (c == u'\\' || c == u'{' || c == u'}')
            texto += u'\\' + QString(c);
        else if (c == u'\n')
            texto += QStringLiteral("\\par ");
        else if (c == u'\r')
            continue;
        else if (c.unicode() > 255)
            texto += QStringLiteral("\\u%1?").arg(qint16(c.unicode()));
        else if (c.unicode() > 127)
            texto += QStringLiteral("\\'") + QString::number(c.unicode(), 16);
        else
            texto += c;
    }
    return texto;
}

} // namespace

QString LimpiarItemAgrupacion(const QString &Item)
{
    QString limpio = Item.trimmed();
    const qsizetype menos = limpio.indexOf(u'-');
    if (menos >= 0)
        limpio.remove(menos, 1);
    limpio.remove(u'[').remove(u']');
    // The second trim removes blanks that the deleted signs uncovered: "-[ 430 ]" gives "430".
    return limpio.trimmed();
}

// Each item passes the cheap tests first, its length and the set in memory, and only those left
// cost a query. An item named by several lines is listed once for each.
QString TMDContabilidad::GetListaGruposInformesNoDefinidosEnPC(int DesdeInforme, int HastaInforme)
{
    const int digitos = ParametroEntero(QStringLiteral("DigitosCuentas"));
    QString lista;
    try {
        const QSet<QString> codigos = CodigosLineasInformes(digitos);
        // The statement's conditions do not mention c1, which only supplies a row to return when
        // both hold: no account equals the item, and some account of full length begins with it.
        // With 8 digits, "57" is listed when 57000001 exists and 57 does not.
        for (const TLineaInforme &linea : LineasInformes(DesdeInforme, HastaInforme))
            for (const QString &grupo : linea.Items)
                if (grupo.size() < digitos && !codigos.contains(QString::number(linea.Informe) + u'=' + grupo) &&
                    bd::Valor(QStringLiteral("SELECT TOP 1 c1.Codigo FROM CUENTA c1 WHERE NOT EXISTS (SELECT Codigo "
                                             "FROM CUENTA WHERE Codigo = ?) AND EXISTS (SELECT Codigo FROM CUENTA "
                                             "WHERE Codigo LIKE ? AND LEN(Codigo) = ?)"),
                              {grupo, grupo + u'%', digitos})
                        .isValid())
                    lista += grupo + QStringLiteral("\r\n");
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        // Codes already collected are dropped, so that a partial list is not returned as if it
        // were complete.
        return {};
    }
    return lista;
}

QString TMDContabilidad::GetListaGruposPCNoUtilizadosEnInformes(int DesdeInforme, int HastaInforme)
{
    const int digitos = ParametroEntero(QStringLiteral("DigitosCuentas"));
    QString lista;
    try {
        const QSet<QString> codigos = CodigosLineasInformes(digitos);
        const QList<TLineaInforme> lineas = LineasInformes(DesdeInforme, HastaInforme);
        for (const QVariantMap &cuenta :
             bd::Filas(QStringLiteral("SELECT Codigo FROM CUENTA WHERE LEN(Codigo) < ? ORDER BY Codigo"), {digitos})) {
            const QString codigo = cuenta.value(QStringLiteral("Codigo")).toString().trimmed();
            // Use means an item equal to the whole code: "4" is no use of "43". If report 5 has a
            // line coded "43", its item "43" names that line and does not count, but the same item
            // in a report without such a line does.
            const bool usada = std::any_of(lineas.begin(), lineas.end(), [&](const TLineaInforme &Linea) {
                return Linea.Items.contains(codigo) &&
                       !codigos.contains(QString::number(Linea.Informe) + u'=' + codigo);
            });
            if (!usada)
                lista += codigo + QStringLiteral("\r\n");
        }
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
    return lista;
}

QString RellenarDocumentoMemoria(const QString &TextoRTFDocumento, const QString &Parametros)
{
    QString texto = TextoRTFDocumento;
    // The note tags go, their text stays; a tag whose ">" is not within its
    // first 100 characters stays, and stops that kind of tag.
    for (bool quitado = true; quitado;) {
        // A pass removes at most one tag of each kind, so the loop repeats until a pass removes
        // none.
        quitado = false;
        for (const QString &etiqueta : {QStringLiteral("<Nota:"), QStringLiteral("</Nota:")}) {
            const qsizetype inicio = texto.indexOf(etiqueta);
            if (inicio < 0)
                continue;
            // fin counts from inicio, so fin + 1 characters take the ">" as well: 8 for
            // "<Nota:3>".
            const qsizetype fin = texto.mid(inicio, 100).indexOf(u'>');
            if (fin < 0)
                continue;
            texto.remove(inicio, fin + 1);
            quitado = true;
        }
    }
    // Replacements run one after another over the whole text, so a later name also matches inside
    // values already inserted, and a longer name must come before a shorter one that begins it:
    // after "Total=1", "TotalIVA" reads "1IVA".
    for (const QString &linea : LineasDeTexto(Parametros)) {
        // Only the first "=" splits, so a value may contain others. A line without a name is
        // skipped, as replacing an empty text would insert the value all through the document.
        const qsizetype igual = linea.indexOf(u'=');
        if (igual <= 0)
            continue;
        texto.replace(linea.left(igual), TextoRTF(linea.mid(igual + 1)));
    }
    return texto;
}

bool TMDContabilidad::ImprimirDocumentoMemoria(const QString &FullPathDocumento, const QString &Parametros)
{
    // The original is only read; the filled copy is what gets printed. The directory is joined
    // without a separator, so its path must end in one.
    const QString rellenado = ParametrosAplicacion.DirectorioTemporal + QFileInfo(FullPathDocumento).fileName();
    const auto borrar = [&] { QFile::remove(rellenado); };
    QString motivo;
    QFile documento(FullPathDocumento);
    if (!documento.open(QIODevice::ReadOnly)) {
        motivo = documento.errorString();
    } else {
        // Rich text is 8-bit text: each byte read and written as one character.
        const QString texto = RellenarDocumentoMemoria(QString::fromLatin1(documento.readAll()), Parametros);
        // salida closes at the end of this block, which flushes the copy before
        // ImprimirDocumentoRTF receives its path. toLatin1 loses nothing, because TextoRTF adds
        // only ASCII to the Latin-1 text read.
        QFile salida(rellenado);
        if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate) || salida.write(texto.toLatin1()) < 0)
            motivo = salida.errorString();
    }
    if (!motivo.isEmpty()) {
        borrar();
        MensajeAviso(QStringLiteral("¡No es posible imprimir el documento! Motivo: ") + motivo);
        return false;
    }
    const bool impreso = ImprimirDocumentoRTF(rellenado, {});
    borrar();
    return impreso;
}

} // namespace qvn
