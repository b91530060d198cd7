// The non-conformity report query without its window: the selection (number,
// document and date ranges, situations and types) checked and turned into
// its statement, the rows read with the names and quantities of what they
// refer to, and the model the grid shows: every row loaded once, filtered in
// memory by the related-document range and by a filter text of "Campo =
// 'valor'" conditions joined by AND, sorted by a title click (descending
// first, then alternating over all columns), with the total of the
// quantities shown.
#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QVariantMap>

namespace qvn {

struct TSeleccionNC
{
    QString DesdeInforme = QStringLiteral("0"), HastaInforme = QStringLiteral("999999999");
    QString DesdeFecha = QStringLiteral("01/01/1990"), HastaFecha = QStringLiteral("31/12/9940");
    QString DesdeDocumento, HastaDocumento = QString(20, u'z');
    QString DesdeDocRelacionado, HastaDocRelacionado = QString(20, u'z');
    bool Resueltos = false, NoResueltos = true;
    QStringList Tipos{QStringLiteral("Inutilidad"), QStringLiteral("Recuperable"), QStringLiteral("Retenida"),
                      QStringLiteral("Normal"), QStringLiteral("Improcedente")};
};

// The checks of a selection, each failure told; false at the first one.
bool SeleccionNCCorrecta(const TSeleccionNC &Seleccion);
// The statement of a selection: every value through the literal routine.
QString SentenciaConsultaNC(const TSeleccionNC &Seleccion);
// The rows of the statement with their calculated columns (NombreOperario,
// NombreOperarioComprob, DocumentoRelacionado, CantidadDocumento,
// NombreCuenta, DescripcionArticulo); raises the statement's error.
QList<QVariantMap> FilasConsultaNC(const QString &Sentencia);

// The grid's columns: field and title, in order.
const QList<QPair<QString, QString>> &ColumnasConsultaNC();

class TModeloConsultaNC : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;
    void Cargar(QList<QVariantMap> Filas);
    const QVariantMap &Fila(int Indice) const { return filas_.at(Indice); }
    int rowCount(const QModelIndex &Padre = {}) const override;
    int columnCount(const QModelIndex &Padre = {}) const override;
    QVariant data(const QModelIndex &Indice, int Rol = Qt::DisplayRole) const override;
    QVariant headerData(int Seccion, Qt::Orientation Orientacion, int Rol = Qt::DisplayRole) const override;

private:
    QList<QVariantMap> filas_;
};

class TFiltroConsultaNC : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // The related-document range the rows of inspection reports must fall in.
    void SetRangoDocRelacionado(const QString &Desde, const QString &Hasta);
    // "Campo = 'valor'" conditions joined by AND; empty: none. False (the
    // filter unchanged) for a text of another form.
    bool SetFiltro(const QString &Filtro);
    const QString &Filtro() const { return filtro_; }
    // A title click: the rows sorted by the column (then by number), the
    // first time descending, then each time the other way.
    void OrdenarPorTitulo(int Columna);
    // The sum of Cantidad over the rows shown.
    double TotalCantidad() const;
    const QVariantMap &FilaMostrada(int Indice) const;

protected:
    bool filterAcceptsRow(int Fila, const QModelIndex &Padre) const override;
    bool lessThan(const QModelIndex &Izquierda, const QModelIndex &Derecha) const override;

private:
    const TModeloConsultaNC &Modelo() const;
    QString desdeRelacionado_, hastaRelacionado_ = QString(20, u'z');
    QString filtro_;
    QList<QPair<QString, QString>> condiciones_;
    Qt::SortOrder proximaOrdenacion_ = Qt::DescendingOrder;
};

} // namespace qvn
