#include "CopiaEmpresas.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/CambioEmpresa.h>
#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Exceptions.h>
#include <platform/sql/Transaction.h>

#include <QCoreApplication>
#include <memory>
#include <vector>

namespace qvn {

namespace {

TSolicitanteEmpresa Solicitante()
{
    return {SesionAplicacion.CodigoEmpresa, GetFullAPPLICATIONNAME({}, QCoreApplication::applicationFilePath()),
            SesionAplicacion.CodigoUsuario};
}

// A table of the company's database, opened (and created when missing).
std::unique_ptr<TQVNTable> AbrirDestino(int CodigoEmpresa, const TQVNTable &Origen)
{
    const QString nombre = NombreTablaOriginal(Origen.TableName());
    // A table missing in the company is created before anything names it:
    // the session would take the source's table of that name, which it
    // reaches as an attached database, for the company's own.
    const QString base = QStringLiteral("?") + DatabaseNameEmpresa(CodigoEmpresa);
    if (!ExisteTabla(nombre, base) && !CreacionTablaSQLOk(nombre, base))
        throw Exception(QStringLiteral("No ha sido posible crear la tabla ") + nombre);
    auto destino = std::make_unique<TQVNTable>();
    AsignarDatabaseNameAlternativo(destino.get(), CodigoEmpresa, Solicitante());
    destino->SetTableName(nombre);
    if (!AperturaTablaOK(*destino))
        throw Exception(QStringLiteral("No ha sido posible abrir la tabla ") + nombre);
    return destino;
}

// Fields compared as one value: a single field as it is (an index serves
// it), several as their texts joined. Both sides of a comparison are columns
// of the same types, so a date or a decimal matches as well as a text.
QString ValorCampos(const QStringList &Campos)
{
    if (Campos.size() == 1)
        return Campos.first();
    QStringList partes;
    for (const QString &campo : Campos)
        partes << QStringLiteral("CAST(") + campo + QStringLiteral(" AS VARCHAR)");
    return partes.join(QStringLiteral(" + '|' + "));
}

// The copy into one company. Every statement runs on the company's session
// (which reads the source database attached), inside one transaction.
class TCopiaEmpresa
{
public:
    TCopiaEmpresa(int CodigoEmpresa, TQVNTable *Cabecera, const QList<TQVNTable *> &Lineas, const TModoCopia &Modo)
        : codigo_(CodigoEmpresa), cabecera_(Cabecera), modo_(Modo)
    {
        for (TQVNTable *lineas : Lineas)
            if (lineas)
                lineas_ << lineas;
    }

    void Copiar()
    {
        // The session must have named the source database before its transaction begins.
        const TSolicitanteEmpresa solicitante = Solicitante();
        ActivarBaseDatosAltEmpresa(codigo_, {}, solicitante.NombreAplicacion, solicitante.CodigoUsuario);
        TQVNDatabase *alternativa = ConexionServicio(ConexionDatabaseAlt);
        if (!alternativa)
            throw Exception(QStringLiteral("No hay conexión con la empresa ") + QString::number(codigo_));
        const std::shared_ptr<sql::Connection> conexion = alternativa->Conexion();
        origen_ = cabecera_->Connection()->DatabaseName() + QStringLiteral(".dbo.");
        conexion->Execute(QStringLiteral("SELECT COUNT(*) FROM ") + origen_ +
                          NombreTablaOriginal(cabecera_->TableName()) + QStringLiteral(" WHERE 1 = 0"));
        sql::Transaction transaccion(*conexion);
        destinoCabecera_ = AbrirDestino(codigo_, *cabecera_);
        for (TQVNTable *lineas : lineas_)
            destinosLineas_.push_back(AbrirDestino(codigo_, *lineas));
        if (modo_.Consistencia && modo_.Modo == u"Agregar")
            CopiarConConsistencia();
        else
            CopiarTablas();
        transaccion.Commit();
    }

private:
    // The lines of every header row go in one copy per lines table: the
    // same rows as the range of each header row in turn, at a cost that
    // grows with the rows copied, not with their square. With consistency,
    // "Agregar/Sustituir" writes whole documents again, which this is too.
    void CopiarTablas()
    {
        ModuloDatos->CopiarRegistros(cabecera_, destinoCabecera_.get(), modo_.Modo);
        for (int i = 0; i < lineas_.size(); ++i)
            CopiarLineas(i, {}, modo_.Modo);
    }

    // "Agregar" with consistency: a document the company holds stays whole,
    // header and lines; a missing one arrives with all its lines. The lines go
    // first, while the headers still tell which documents are missing.
    void CopiarConConsistencia()
    {
        const QString tabla = NombreTablaOriginal(cabecera_->TableName());
        const QString clave = ValorCampos(cabecera_->CamposIndice());
        const QString nuevas =
            clave + QStringLiteral(" NOT IN (SELECT ") + clave + QStringLiteral(" FROM ") + tabla + u')';
        for (int i = 0; i < lineas_.size(); ++i)
            CopiarLineas(i, nuevas, modo_.Modo);
        ModuloDatos->CopiarRegistros(cabecera_, destinoCabecera_.get(), modo_.Modo);
    }

    void CopiarLineas(int Indice, const QString &CondicionCabeceras, const QString &Modo)
    {
        const std::unique_ptr<TQVNTable> activas = LineasCabecerasActivas(*lineas_[Indice], CondicionCabeceras);
        ModuloDatos->CopiarRegistros(activas ? activas.get() : lineas_[Indice], destinosLineas_[Indice].get(), Modo);
    }

    // The source lines table without its master range, restricted to the
    // rows whose link fields (its first key fields, as the master range
    // sets them) a header row in the header's range and filter holds (and
    // CondicionCabeceras, on the header's columns), and to its own filters.
    // Null for a table that is no detail table: its range is the one to copy.
    std::unique_ptr<TQVNTable> LineasCabecerasActivas(const TQVNTable &Lineas, const QString &CondicionCabeceras) const
    {
        const QStringList maestros = Lineas.MasterFields().split(u';', Qt::SkipEmptyParts);
        const QStringList enlaces = Lineas.CamposIndice().mid(0, maestros.size());
        if (maestros.isEmpty() || enlaces.size() < maestros.size())
            return nullptr;
        QStringList condicionesCabecera;
        for (const QString &c : {cabecera_->CalculaRangoFiltro(), CondicionCabeceras})
            if (!c.isEmpty())
                condicionesCabecera << u'(' + c + u')';
        QString condicion = ValorCampos(enlaces) + QStringLiteral(" IN (SELECT ") + ValorCampos(maestros) +
                            QStringLiteral(" FROM ") + origen_ + NombreTablaOriginal(cabecera_->TableName()) +
                            (condicionesCabecera.isEmpty()
                                 ? QString()
                                 : QStringLiteral(" WHERE ") + condicionesCabecera.join(QStringLiteral(" AND "))) +
                            u')';
        auto activas = std::make_unique<TQVNTable>();
        activas->SetDatabaseName(Lineas.DatabaseName());
        activas->SetTableName(Lineas.TableName());
        activas->SetIndexName(Lineas.IndexName());
        if (Lineas.Filtered()) {
            activas->SetFilter(Lineas.Filter());
            activas->SetFiltroUsuario(Lineas.FiltroUsuario());
            if (!Lineas.FiltroWHERE().isEmpty())
                condicion = u'(' + Lineas.FiltroWHERE() + QStringLiteral(") AND ") + condicion;
        }
        activas->SetFiltroWHERE(condicion);
        activas->SetFiltered(true);
        activas->Open();
        return activas;
    }

    int codigo_;
    TQVNTable *cabecera_;
    QList<TQVNTable *> lineas_;
    TModoCopia modo_;
    QString origen_;
    std::unique_ptr<TQVNTable> destinoCabecera_;
    std::vector<std::unique_ptr<TQVNTable>> destinosLineas_;
};

} // namespace

void CopiarRegistrosAEmpresa(int CodigoEmpresa, TQVNTable *Cabecera, const QList<TQVNTable *> &Lineas,
                             const TModoCopia &Modo)
{
    if (!Cabecera || !Cabecera->Active() || !Cabecera->Connection() || !ModuloDatos)
        throw Exception(QStringLiteral("No hay tabla que copiar"));
    TCopiaEmpresa(CodigoEmpresa, Cabecera, Lineas, Modo).Copiar();
}

} // namespace qvn
