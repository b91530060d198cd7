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
#include <platform/data/Field.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/ScopeGuard.h>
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

// The current row's key (the fields of the current index) as a condition
// with its values bound as they are typed, so that dates and decimals match.
struct TClaveFila
{
    QString Condicion;
    QVariantList Valores;
};

TClaveFila ClaveFila(TQVNTable &Tabla)
{
    TClaveFila clave;
    QStringList partes;
    for (const QString &campo : Tabla.CamposIndice()) {
        partes << campo + QStringLiteral(" = ?");
        clave.Valores << Tabla.FieldByName(campo)->Value();
    }
    clave.Condicion = partes.join(QStringLiteral(" AND "));
    return clave;
}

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
        // The destination's session runs every statement; it must have named
        // the source database before its transaction begins.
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
        const QByteArray posicion = cabecera_->GetBookmark();
        const auto volver = OnScopeExit([&] {
            try {
                cabecera_->GotoBookmark(posicion);
            } catch (const std::exception &) {
                // A row gone meanwhile leaves the header where the copy ended.
            }
        });
        if (modo_.Consistencia && modo_.Modo != u"Sustituir")
            CopiarDocumentos(*conexion);
        else
            CopiarTablas();
        transaccion.Commit();
    }

private:
    // The lines of every header row go in one copy per lines table: the
    // same rows as the range of each header row in turn, at a cost that
    // grows with the rows copied, not with their square.
    void CopiarTablas()
    {
        ModuloDatos->CopiarRegistros(cabecera_, destinoCabecera_.get(), modo_.Modo);
        for (int i = 0; i < lineas_.size(); ++i) {
            const std::unique_ptr<TQVNTable> activas = LineasCabecerasActivas(*lineas_[i]);
            ModuloDatos->CopiarRegistros(activas ? activas.get() : lineas_[i], destinosLineas_[i].get(), modo_.Modo);
        }
    }

    // The source lines table without its master range, restricted to the
    // rows whose link fields (its first key fields) a header row in the
    // header's range and filter holds, and to its own filters. Null for a
    // table that is no detail table: its range is the one to copy.
    std::unique_ptr<TQVNTable> LineasCabecerasActivas(const TQVNTable &Lineas) const
    {
        const QStringList maestros = Lineas.MasterFields().split(u';', Qt::SkipEmptyParts);
        const QStringList enlaces = Lineas.CamposIndice().mid(0, maestros.size());
        if (maestros.isEmpty() || enlaces.size() < maestros.size())
            return nullptr;
        // One field compares as it is (an index serves it); several as one text.
        const auto valor = [](const QStringList &Campos) {
            if (Campos.size() == 1)
                return Campos.first();
            QStringList partes;
            for (const QString &campo : Campos)
                partes << QStringLiteral("CAST(") + campo + QStringLiteral(" AS VARCHAR)");
            return partes.join(QStringLiteral(" + '|' + "));
        };
        const QString rangoCabecera = cabecera_->CalculaRangoFiltro();
        QString condicion = valor(enlaces) + QStringLiteral(" IN (SELECT ") + valor(maestros) +
                            QStringLiteral(" FROM ") + origen_ + NombreTablaOriginal(cabecera_->TableName()) +
                            (rangoCabecera.isEmpty() ? QString() : QStringLiteral(" WHERE ") + rangoCabecera) + u')';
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

    // Each header row with its lines: "Agregar" leaves a document the
    // destination holds whole; "Agregar/Sustituir" writes its header again.
    void CopiarDocumentos(sql::Connection &Conexion)
    {
        const QString tabla = NombreTablaOriginal(cabecera_->TableName());
        const bool sustituir = modo_.Modo == u"Agregar/Sustituir";
        for (cabecera_->First(); !cabecera_->Eof(); cabecera_->Next()) {
            const TClaveFila clave = ClaveFila(*cabecera_);
            const QString donde = QStringLiteral(" WHERE ") + clave.Condicion;
            if (sustituir)
                Conexion.Execute(QStringLiteral("DELETE FROM ") + tabla + donde, clave.Valores);
            else if (Existe(Conexion, tabla + donde, clave.Valores))
                continue;
            Conexion.Execute(QStringLiteral("INSERT INTO ") + tabla + QStringLiteral(" SELECT * FROM ") + origen_ +
                                 tabla + donde,
                             clave.Valores);
            for (int i = 0; i < lineas_.size(); ++i)
                ModuloDatos->CopiarRegistros(lineas_[i], destinosLineas_[i].get(),
                                             sustituir ? modo_.Modo : QStringLiteral("Agregar"));
        }
    }

    static bool Existe(sql::Connection &Conexion, const QString &TablaCondicion, const QVariantList &Valores)
    {
        auto consulta = Conexion.Prepare(QStringLiteral("SELECT COUNT(*) FROM ") + TablaCondicion);
        for (int i = 0; i < Valores.size(); ++i)
            consulta->Bind(i, Valores[i]);
        consulta->Execute();
        return consulta->Next() && consulta->Value(0).toInt() > 0;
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
    if (!Cabecera || !ModuloDatos)
        throw Exception(QStringLiteral("No hay tabla que copiar"));
    TCopiaEmpresa(CodigoEmpresa, Cabecera, Lineas, Modo).Copiar();
}

} // namespace qvn
