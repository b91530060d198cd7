#include <genew/irregularidades/Irregularidades.h>

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <platform/sql/Transaction.h>

namespace qvn {

namespace {

// Thrown by Valor and Ejecutar once the failure has been shown, so that the
// item's unit of work reports it without showing it twice.
class EFalloSentencia : public std::runtime_error
{
public:
    explicit EFalloSentencia(const QString &Texto) : std::runtime_error(Texto.toStdString()), texto(Texto) {}
    QString texto;
};

void MostrarFallo(const QString &Texto, const QString &Sentencia)
{
    MensajeAviso(Texto);
    ShowMessageServicio(QStringLiteral("Hay un error en la siguiente Sentencia SQL: ") + CRLF + Sentencia);
}

} // namespace

QString FormatearTextoInforme(const QString &Opcion, const QString &Texto)
{
    if (Opcion == u"Color=Rojo")
        return QStringLiteral("<font color=\"red\">") + Texto + QStringLiteral("</font>");
    if (Opcion == u"Color=Azul")
        return QStringLiteral("<font color=\"blue\">") + Texto + QStringLiteral("</font>");
    return Texto;
}

QString TextoSeccion(const TTextosComprobacion &Textos, const TResultadoBusqueda &Resultado,
                     const QStringList &Elementos, bool Corregido, const QString &Fallos)
{
    if (Resultado.Fallo())
        return FormatearTextoInforme(QStringLiteral("Color=Rojo"), Resultado.Error);
    if (Elementos.isEmpty())
        return Textos.TextoVacio;
    QString Texto = FormatearTextoInforme(QStringLiteral("Color=Rojo"), Textos.Cabecera + Elementos.join(u", "));
    if (Corregido)
        Texto += QStringLiteral("<br><br>") +
                 FormatearTextoInforme(QStringLiteral("Color=Rojo"),
                                       Fallos.isEmpty() ? Textos.TextoExito
                                                        : QStringLiteral("No ha sido posible corregir la "
                                                                         "irregularidad. Motivo: ") +
                                                              Fallos);
    return Texto;
}

const QString TInformeIrregularidades::PrimeraLinea =
    QStringLiteral("<center><b><font color=\"blue\">INFORME DE BUSQUEDA DE IRREGULARIDADES</font></b></center>");

void TInformeIrregularidades::Iniciar()
{
    lineas_ = QStringList{PrimeraLinea};
}

void TInformeIrregularidades::AgregarSeccion(const QString &Titulo, const QString &Texto)
{
    lineas_.append(QStringLiteral("<hr>") + Titulo + CRLF + CRLF + Texto + CRLF);
}

QString TInformeIrregularidades::Texto() const
{
    return lineas_.join(CRLF);
}

QString TInformeIrregularidades::TextoVisualizacion(int Tamano) const
{
    return QStringLiteral("<font face=\"Segoe UI\" size=\" %1\">").arg(Tamano) + CRLF + Texto() + CRLF +
           QStringLiteral("</font>");
}

QString TextoValor(const QVariant &Valor)
{
    if (Valor.typeId() == QMetaType::Double) {
        const double d = Valor.toDouble();
        if (d == static_cast<double>(static_cast<qint64>(d)))
            return QString::number(static_cast<qint64>(d));
    }
    if (Valor.typeId() == QMetaType::QDateTime)
        return Valor.toDateTime().toString(QStringLiteral("dd/MM/yyyy"));
    return Valor.toString();
}

QString TextoErrorSentencia(const std::exception &Error)
{
    if (const auto *Fallo = dynamic_cast<const EFalloSentencia *>(&Error))
        return Fallo->texto;
    return QStringLiteral("Error. No es posible ejecutar la sentencia SQL. Motivo: ") + TextoExcepcion(Error);
}

TSentenciasIrregularidades::TSentenciasIrregularidades(std::shared_ptr<sql::Connection> Conexion)
    : conexion_(std::move(Conexion))
{}

TResultadoBusqueda TSentenciasIrregularidades::Buscar(const QString &Sentencia, const QVariantList &Valores) const
{
    TResultadoBusqueda Resultado;
    try {
        bd::Recorrer(
            Sentencia, Valores,
            [&Resultado](const sql::Statement &Consulta) {
                QVariantList &Fila = Resultado.Filas.emplaceBack(Consulta.ColumnCount());
                Consulta.ReadRow(Fila.data(), Consulta.ColumnCount());
            },
            *conexion_);
    } catch (const std::exception &Error) {
        Resultado.Error = TextoErrorSentencia(Error);
        Resultado.Filas.clear();
        MostrarFallo(Resultado.Error, Sentencia);
    }
    return Resultado;
}

QVariant TSentenciasIrregularidades::Valor(const QString &Sentencia, const QVariantList &Valores) const
{
    const TResultadoBusqueda Resultado = Buscar(Sentencia, Valores);
    if (Resultado.Fallo())
        throw EFalloSentencia(Resultado.Error);
    return Resultado.Filas.isEmpty() ? QVariant() : Resultado.Filas.first().value(0);
}

int TSentenciasIrregularidades::Ejecutar(const QString &Sentencia, const QVariantList &Valores) const
{
    try {
        return bd::Ejecutar(Sentencia, Valores, *conexion_);
    } catch (const std::exception &Error) {
        const QString Texto = TextoErrorSentencia(Error);
        MostrarFallo(Texto, Sentencia);
        throw EFalloSentencia(Texto);
    }
}

QString TSentenciasIrregularidades::EnTransaccion(const std::function<QString()> &Pasos) const
{
    try {
        sql::Transaction Transaccion(*conexion_);
        const QString Motivo = Pasos();
        if (!Motivo.isEmpty())
            return Motivo; // the transaction's destructor undoes the item
        Transaccion.Commit();
        return {};
    } catch (const std::exception &Error) {
        return TextoErrorSentencia(Error);
    }
}

} // namespace qvn
