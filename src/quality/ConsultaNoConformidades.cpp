#include <quality/ConsultaNoConformidades.h>

#include <quality/ConsultasCalidad.h>

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>

#include <QRegularExpression>

namespace qvn {

namespace {

// The stored columns the query reads: every one but the memos.
const char *const ColumnasLeidasNC[] = {"NumeroInforme",
                                        "Fecha",
                                        "Origen",
                                        "NumeroDocumento",
                                        "Cantidad",
                                        "CodigoCuenta",
                                        "CodigoArticulo",
                                        "Declarante",
                                        "TipoNC",
                                        "Situacion",
                                        "GrAnalisisDescripcionNC",
                                        "GrAnalisisAccInmediataNC",
                                        "GrAnalisisRepercusionNC",
                                        "GrAnalisisMotivoNC",
                                        "GrAnalisisAccCorrectoraNC",
                                        "OpAccCorrectora",
                                        "FechaPrevistaResolucion",
                                        "FechaResolucion",
                                        "OpCompAccCorrectora",
                                        "FechaComprobacion",
                                        "NumeroHDProveedor",
                                        "NumeroHAccCorrectora",
                                        "NumeroHReparacion",
                                        "NumeroHPetDerogacion",
                                        "DestinoPiezas",
                                        "Coste"};

QVariant NombreDe(const char *Tabla, const QVariant &Codigo)
{
    if (Codigo.isNull() || Codigo.toString().isEmpty() || Codigo.toString() == u"0")
        return {};
    return ValorCalidad(
        QStringLiteral("SELECT Nombre FROM ") + QLatin1String(Tabla) + QStringLiteral(" WHERE Codigo = ?"), {Codigo});
}

// The number or text a cell holds, compared as a number when both are.
int CompararValoresNC(const QVariant &A, const QVariant &B)
{
    bool na = false, nb = false;
    const double da = A.toDouble(&na), db = B.toDouble(&nb);
    if (na && nb)
        return da < db ? -1 : (db < da ? 1 : 0);
    return QString::compare(A.toString(), B.toString(), Qt::CaseInsensitive);
}

} // namespace

bool SeleccionNCCorrecta(const TSeleccionNC &S)
{
    if (!EsEnteroValido(S.DesdeInforme, QStringLiteral("Desde Informe")) ||
        !EsEnteroValido(S.HastaInforme, QStringLiteral("Hasta Informe")) ||
        !EsFechaValida(S.DesdeFecha, QStringLiteral("Desde Fecha")) ||
        !EsFechaValida(S.HastaFecha, QStringLiteral("Hasta Fecha")))
        return false;
    bool ok = true;
    if (S.Tipos.isEmpty()) {
        MensajeAviso(QStringLiteral("¡Debe escoger algun Tipo de No Conformidad!"));
        ok = false;
    }
    if (!S.Resueltos && !S.NoResueltos) {
        MensajeAviso(QStringLiteral("¡Debe escoger algun Tipo de Situación!"));
        ok = false;
    }
    return ok;
}

QString SentenciaConsultaNC(const TSeleccionNC &S)
{
    QStringList columnas;
    for (const char *c : ColumnasLeidasNC)
        columnas << QLatin1String(c);
    QString sentencia =
        QStringLiteral("SELECT ") + columnas.join(QStringLiteral(", ")) + QStringLiteral(" FROM NOCONFM WHERE ") +
        CondicionRangoSQL(QStringLiteral("NumeroInforme"), S.DesdeInforme, S.HastaInforme, QStringLiteral("ftString")) +
        QStringLiteral(" AND ") +
        CondicionRangoSQL(QStringLiteral("NumeroDocumento"), S.DesdeDocumento, S.HastaDocumento,
                          QStringLiteral("ftString")) +
        QStringLiteral(" AND ") +
        CondicionRangoSQL(QStringLiteral("Fecha"), S.DesdeFecha, S.HastaFecha, QStringLiteral("ftDateTime"));
    if (S.Resueltos && !S.NoResueltos)
        sentencia += QStringLiteral(" AND Situacion = ") + Entrecomillar(QStringLiteral("Resuelto"));
    else if (!S.Resueltos && S.NoResueltos)
        sentencia += QStringLiteral(" AND Situacion = ") + Entrecomillar(QStringLiteral("No Resuelto"));
    else if (!S.Resueltos && !S.NoResueltos)
        sentencia += QStringLiteral(" AND (Situacion IS NULL OR Situacion = '')");
    // The types in their fixed order, each as a literal.
    QStringList tipos;
    for (const char *tipo : {"Inutilidad", "Recuperable", "Retenida", "Normal", "Improcedente"})
        if (S.Tipos.contains(QLatin1String(tipo)))
            tipos << Entrecomillar(QLatin1String(tipo));
    sentencia += QStringLiteral(" AND TipoNC IN (") + (tipos.isEmpty() ? QStringLiteral("''") : tipos.join(u',')) +
                 QStringLiteral(") ORDER BY Fecha, NumeroDocumento");
    return sentencia;
}

QList<QVariantMap> FilasConsultaNC(const QString &Sentencia)
{
    QList<QVariantMap> filas = bd::Filas(Sentencia);
    for (QVariantMap &f : filas) {
        f[QStringLiteral("NombreOperario")] = NombreDe("OPERARIO", f.value(QStringLiteral("OpAccCorrectora")));
        f[QStringLiteral("NombreOperarioComprob")] =
            NombreDe("OPERARIO", f.value(QStringLiteral("OpCompAccCorrectora")));
        const QString documento = f.value(QStringLiteral("NumeroDocumento")).toString();
        const auto parte = [&documento](const char *Parte) {
            return ParteReferenciaDocumento(QString::fromLatin1(Parte), documento).toLongLong();
        };
        if (documento.startsWith(u"II:")) {
            const QVariantMap informe = FilaCalidad(
                QStringLiteral("SELECT NumeroDocumento, Cantidad FROM INSPECC WHERE NumeroInforme = ?"), {parte("II")});
            f[QStringLiteral("DocumentoRelacionado")] = informe.value(QStringLiteral("NumeroDocumento"));
            f[QStringLiteral("CantidadDocumento")] = informe.value(QStringLiteral("Cantidad"));
        } else if (documento.startsWith(u"RE:")) {
            f[QStringLiteral("CantidadDocumento")] =
                ValorCalidad(QStringLiteral("SELECT Cantidad FROM LENTRADA WHERE NumeroRegistro = ? AND Linea = ?"),
                             {parte("RE"), parte("Lin")});
        } else if (documento.startsWith(u"AL:")) {
            f[QStringLiteral("CantidadDocumento")] =
                ValorCalidad(QStringLiteral("SELECT Cantidad FROM LALBARAN WHERE NumeroAlbaran = ? AND Linea = ?"),
                             {parte("AL"), parte("Lin")});
        } else if (documento.startsWith(u"OF:")) {
            f[QStringLiteral("CantidadDocumento")] = ValorCalidad(
                QStringLiteral("SELECT Cantidad FROM OORDEN WHERE NumeroOrden = ? AND NumeroSecuencia = ?"),
                {parte("OF"), parte("SEC")});
        }
        f[QStringLiteral("NombreCuenta")] =
            NombreDe(f.value(QStringLiteral("Origen")).toString() == u"Proveedor" ? "PROVEEDR" : "CLIENTE",
                     f.value(QStringLiteral("CodigoCuenta")));
        f[QStringLiteral("DescripcionArticulo")] =
            ValorCalidad(QStringLiteral("SELECT Descripcion FROM ARTICULO WHERE Codigo = ?"),
                         {f.value(QStringLiteral("CodigoArticulo"))});
    }
    return filas;
}

const QList<QPair<QString, QString>> &ColumnasConsultaNC()
{
    static const QList<QPair<QString, QString>> columnas = [] {
        QList<QPair<QString, QString>> c;
        for (const auto &[campo, titulo] : std::initializer_list<std::pair<const char *, const char *>>{
                 {"NumeroInforme", "N.Informe"},
                 {"Fecha", "Fecha"},
                 {"NumeroDocumento", "N.Documento"},
                 {"DocumentoRelacionado", "Doc.Relacionado"},
                 {"Cantidad", "Cantidad"},
                 {"OpAccCorrectora", "Op.Acc.Co."},
                 {"FechaResolucion", "Fecha Resol."},
                 {"OpCompAccCorrectora", "Op.Comp.Acc.Co."},
                 {"FechaComprobacion", "Fecha Comprob."},
                 {"CodigoArticulo", "C.Artículo"},
                 {"CodigoCuenta", "C.Cuenta"},
                 {"Origen", "Origen"},
                 {"Situacion", "Situación"},
                 {"TipoNC", "Tipo NC"},
                 {"DestinoPiezas", "Destino Piezas"},
                 {"GrAnalisisDescripcionNC", "G.A.Des.NC"},
                 {"GrAnalisisRepercusionNC", "G.A.Rep.NC"},
                 {"GrAnalisisMotivoNC", "G.A.Mot.NC"},
                 {"GrAnalisisAccCorrectoraNC", "G.A.Acc.Co.NC"},
                 {"NumeroHDProveedor", "N.H.D.Prov"},
                 {"NumeroHAccCorrectora", "N.H.Acc.Corr"},
                 {"NumeroHReparacion", "N.H.Rep"},
                 {"NumeroHPetDerogacion", "N.H.Pet.Der"},
                 {"Declarante", "Declarante"},
                 {"NombreCuenta", "Nombre Cuenta"},
                 {"DescripcionArticulo", "Descripción Artículo"},
                 {"CantidadDocumento", "Cantidad Documento"}})
            c.append({QString::fromUtf8(campo), QString::fromUtf8(titulo)});
        return c;
    }();
    return columnas;
}

void TModeloConsultaNC::Cargar(QList<QVariantMap> Filas)
{
    beginResetModel();
    filas_ = std::move(Filas);
    endResetModel();
}

int TModeloConsultaNC::rowCount(const QModelIndex &Padre) const
{
    return Padre.isValid() ? 0 : int(filas_.size());
}

int TModeloConsultaNC::columnCount(const QModelIndex &Padre) const
{
    return Padre.isValid() ? 0 : int(ColumnasConsultaNC().size());
}

QVariant TModeloConsultaNC::data(const QModelIndex &Indice, int Rol) const
{
    if (!Indice.isValid() || (Rol != Qt::DisplayRole && Rol != Qt::EditRole))
        return {};
    const QVariant valor = filas_.at(Indice.row()).value(ColumnasConsultaNC().at(Indice.column()).first);
    if (Rol == Qt::EditRole)
        return valor;
    if (valor.typeId() == QMetaType::QDateTime)
        return valor.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    return VariantATexto(valor);
}

QVariant TModeloConsultaNC::headerData(int Seccion, Qt::Orientation Orientacion, int Rol) const
{
    if (Orientacion != Qt::Horizontal || Rol != Qt::DisplayRole || Seccion < 0 ||
        Seccion >= ColumnasConsultaNC().size())
        return {};
    return ColumnasConsultaNC().at(Seccion).second;
}

const TModeloConsultaNC &TFiltroConsultaNC::Modelo() const
{
    return static_cast<const TModeloConsultaNC &>(*sourceModel());
}

void TFiltroConsultaNC::SetRangoDocRelacionado(const QString &Desde, const QString &Hasta)
{
    desdeRelacionado_ = Desde;
    hastaRelacionado_ = Hasta;
    invalidateFilter();
}

bool TFiltroConsultaNC::SetFiltro(const QString &Filtro)
{
    QList<QPair<QString, QString>> condiciones;
    static const QRegularExpression condicion(QStringLiteral("^\\s*(\\w+)\\s*=\\s*'((?:[^']|'')*)'\\s*$"));
    if (!Filtro.trimmed().isEmpty())
        for (const QString &parte : Filtro.split(
                 QRegularExpression(QStringLiteral("\\s+AND\\s+"), QRegularExpression::CaseInsensitiveOption))) {
            const QRegularExpressionMatch m = condicion.match(parte);
            if (!m.hasMatch())
                return false;
            condiciones.append({m.captured(1), m.captured(2).replace(QStringLiteral("''"), QStringLiteral("'"))});
        }
    filtro_ = Filtro;
    condiciones_ = condiciones;
    invalidateFilter();
    return true;
}

bool TFiltroConsultaNC::filterAcceptsRow(int Fila, const QModelIndex &) const
{
    const QVariantMap &f = Modelo().Fila(Fila);
    for (const auto &[campo, valor] : condiciones_)
        if (QString::compare(f.value(campo).toString(), valor, Qt::CaseInsensitive) != 0)
            return false;
    if (!f.value(QStringLiteral("NumeroDocumento")).toString().startsWith(u"II:"))
        return true;
    const QVariant relacionado = f.value(QStringLiteral("DocumentoRelacionado"));
    if (!relacionado.isValid() || relacionado.isNull())
        return true;
    const QString texto = relacionado.toString();
    return QString::compare(texto, desdeRelacionado_) >= 0 && QString::compare(texto, hastaRelacionado_) <= 0;
}

void TFiltroConsultaNC::OrdenarPorTitulo(int Columna)
{
    const Qt::SortOrder orden = proximaOrdenacion_;
    proximaOrdenacion_ = orden == Qt::DescendingOrder ? Qt::AscendingOrder : Qt::DescendingOrder;
    sort(-1);
    sort(Columna, orden);
}

bool TFiltroConsultaNC::lessThan(const QModelIndex &Izquierda, const QModelIndex &Derecha) const
{
    const QVariantMap &a = Modelo().Fila(Izquierda.row()), &b = Modelo().Fila(Derecha.row());
    const QString &campo = ColumnasConsultaNC().at(Izquierda.column()).first;
    const int comparacion = CompararValoresNC(a.value(campo), b.value(campo));
    if (comparacion != 0)
        return comparacion < 0;
    // Then by number, in the same direction.
    return CompararValoresNC(a.value(QStringLiteral("NumeroInforme")), b.value(QStringLiteral("NumeroInforme"))) < 0;
}

double TFiltroConsultaNC::TotalCantidad() const
{
    double total = 0;
    for (int i = 0; i < rowCount(); ++i)
        total += FilaMostrada(i).value(QStringLiteral("Cantidad")).toDouble();
    return total;
}

const QVariantMap &TFiltroConsultaNC::FilaMostrada(int Indice) const
{
    return Modelo().Fila(mapToSource(index(Indice, 0)).row());
}

} // namespace qvn
