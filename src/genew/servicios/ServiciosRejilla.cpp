#include "ServiciosRejilla.h"

#include <genew/dialogs/FuncionesComponentes.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/ui/DBGrids.h>

#include <QHash>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <cmath>

namespace qvn {

namespace {

// The room either side of a title.
constexpr int MargenTitulo = 12;

int AnchoIndicador()
{
    return ServiciosFormularios().ScaleValue(12);
}

// The grid's width less its scroll bar and frame.
int AnchoCliente(const TDBGrid &Grid)
{
    return Grid.width() - Grid.VertScrollBar()->sizeHint().width() - 2 * Grid.View()->frameWidth();
}

int ColumnaInicial(const QString &Opciones)
{
    const QString primera = Opciones.section(QLatin1Char(','), 0, 0);
    if (!primera.startsWith(QLatin1String("ColumnaInicial:")))
        return 0;
    bool ok = false;
    const int n = primera.mid(15).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

QString Traducir(const QString &Texto)
{
    return ModuloDatos ? ModuloDatos->GetMsgIdioma(Texto) : Texto;
}

} // namespace

QList<int> AnchosRedimensionados(const QList<TMedidaColumna> &Columnas, int Disponible, int ColumnaInicial)
{
    QList<int> anchos;
    qint64 suma = 0;
    int fijos = 0;
    for (int i = 0; i < Columnas.size(); ++i) {
        anchos.append(Columnas[i].Ancho);
        if (!Columnas[i].Visible)
            continue;
        if (i < ColumnaInicial) {
            suma += Columnas[i].Ancho;
            fijos += Columnas[i].Ancho;
        } else {
            suma += Columnas[i].AnchoCampo;
        }
    }
    if (Columnas.isEmpty() || suma <= 0)
        return anchos;
    const auto reparte = [&](int i) { return i >= ColumnaInicial && Columnas[i].Visible; };
    // Columns held at their minimum leave the sharing, one round at a time,
    // until every share reaches its column's minimum.
    QList<bool> enMinimo(Columnas.size(), false);
    qint64 sumaReparto = suma;
    int disponibleReparto = Disponible;
    for (bool cambio = true; cambio;) {
        cambio = false;
        for (int i = 0; i < Columnas.size(); ++i) {
            if (!reparte(i) || enMinimo[i])
                continue;
            anchos[i] = sumaReparto <= 0 ? 0
                                         : static_cast<int>(std::nearbyint(double(Columnas[i].AnchoCampo) *
                                                                           disponibleReparto / double(sumaReparto)));
            if (anchos[i] < Columnas[i].Minimo) {
                enMinimo[i] = true;
                anchos[i] = Columnas[i].Minimo;
                sumaReparto -= Columnas[i].AnchoCampo;
                disponibleReparto -= Columnas[i].Minimo;
                cambio = true;
            }
        }
    }
    int total = fijos;
    int ultima = -1;
    for (int i = 0; i < Columnas.size(); ++i) {
        if (!Columnas[i].Visible)
            continue;
        ultima = i;
        if (reparte(i))
            total += anchos[i] + 1;
    }
    if (ultima < 0)
        ultima = 0;
    anchos[ultima] = std::max(anchos[ultima] + Disponible - total - 1, Columnas[ultima].Minimo);
    return anchos;
}

void RedimensionarDBGrid(TDBGrid *DBGrid, const QString &Opciones)
{
    if (!DBGrid)
        return;
    TDBGridColumns &columnas = DBGrid->Columns();
    const int disponible = DBGrid->Options() & dgIndicator ? AnchoCliente(*DBGrid) - AnchoIndicador() : DBGrid->width();
    // The header draws its titles in bold.
    QFont negrita = DBGrid->View()->horizontalHeader()->font();
    negrita.setBold(true);
    const QFontMetrics metricas(negrita);
    QList<TMedidaColumna> medidas;
    for (int i = 0; i < columnas.Count(); ++i) {
        const TColumn *columna = columnas.Items(i);
        const QString titulo = !columna->Title().Caption().isEmpty() ? columna->Title().Caption()
                               : columna->Field()                    ? columna->Field()->DisplayLabel()
                                                                     : columna->FieldName();
        medidas.append({columna->Visible(), columna->Width(), AnchoCampo(columna->Field()),
                        metricas.horizontalAdvance(titulo) + MargenTitulo});
    }
    const QList<int> anchos = AnchosRedimensionados(medidas, disponible, ColumnaInicial(Opciones));
    for (int i = 0; i < columnas.Count(); ++i)
        if (columnas.Items(i)->Width() != anchos[i])
            columnas.Items(i)->SetWidth(anchos[i]);
}

void AgregarColumnasDBGrid(const QString &ParametrosColumnas, TDBGrid *DBGrid)
{
    if (!DBGrid)
        return;
    for (const QString &linea : ParametrosColumnas.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (linea.trimmed().isEmpty())
            continue;
        const QStringList partes = linea.split(QLatin1Char(','));
        TColumn *columna = DBGrid->Columns().Add();
        columna->Title().SetCaption(Traducir(partes.value(0)));
        columna->SetFieldName(partes.value(1).trimmed());
        bool ok = false;
        const int ancho = partes.value(2).trimmed().toInt(&ok);
        if (ok)
            columna->SetWidth(ancho);
    }
    for (int i = 0; i < DBGrid->Columns().Count(); ++i)
        if (EsCampoNoVisible(SesionAplicacion.CamposNoVisiblesUsuario, DBGrid->Columns().Items(i)->FieldName()))
            DBGrid->Columns().Items(i)->SetVisible(false);
}

void AnchoMinimoTitulos(TDBGrid *DBGrid)
{
    if (!DBGrid)
        return;
    const QHeaderView *cabecera = DBGrid->View()->horizontalHeader();
    const QFontMetrics metricas = cabecera->fontMetrics();
    // Shaping a title's text is the dear part of measuring it, and a document form measures the same titles again
    // on every change of its header's data: each width is kept for the font and resolution it was measured in.
    static QHash<QString, int> medidos;
    const QString fuente =
        cabecera->font().key() + QLatin1Char('/') + QString::number(cabecera->logicalDpiX()) + QLatin1Char('/');
    for (int i = 0; i < DBGrid->Columns().Count(); ++i) {
        TColumn *columna = DBGrid->Columns().Items(i);
        const QString clave = fuente + columna->Title().Caption();
        auto medido = medidos.constFind(clave);
        if (medido == medidos.cend())
            medido = medidos.insert(clave, metricas.horizontalAdvance(columna->Title().Caption()) + MargenTitulo);
        if (columna->Width() < *medido)
            columna->SetWidth(*medido);
    }
}

int GeTQVNDBGridColumnsSize(const TDBGrid *DBGrid)
{
    if (!DBGrid)
        return 0;
    const bool lineas = DBGrid->Options() & dgColLines;
    int ancho = 0;
    for (int i = 0; i < DBGrid->Columns().Count(); ++i)
        if (const TColumn *columna = DBGrid->Columns().Items(i); columna->Visible())
            ancho += columna->Width() + (lineas ? 1 : 0);
    if (DBGrid->Options() & dgIndicator)
        ancho += AnchoIndicador();
    return ancho;
}

} // namespace qvn
