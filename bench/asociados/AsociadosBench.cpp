// EliminarRegistrosAsociados with 200,000 rows in each of the seven attached
// tables against 2,000, in one run: the time per deleted row with the large
// tables over the time with the small ones (counter "grande/pequena"; target
// at most 1.5). Every deleted row has one attached row in each table; the
// rows are put back between rounds.
#include <bench/support/EntornoBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/db/QVNTable.h>
#include <platform/sql/Transaction.h>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>

using namespace qvn;

namespace {

constexpr int kBorrados = 200;
constexpr int kRondas = 5;

// A data folder with the attached tables holding Filas rows each, spread
// over as many keys of table DOCUMENTO.
struct Entorno : bench::EntornoModulo
{
    Entorno(const QString &carpeta, int Filas) : EntornoModulo(carpeta)
    {
        ExistenciaTablasOK({QStringLiteral("RESPDOC"), QStringLiteral("DOCUTRON"), QStringLiteral("BLOBTAB"),
                            QStringLiteral("GRANTAB"), QStringLiteral("CONTACTO"), QStringLiteral("RELACION"),
                            QStringLiteral("EXTRADATA")});
        Empresa()->Execute(QStringLiteral("CREATE TABLE DOCUMENTO (Numero INTEGER NOT NULL, "
                                          "CONSTRAINT DOCUMENTO_Clave1 PRIMARY KEY (Numero))"));
        sql::Transaction carga(*Empresa());
        for (int i = 1; i <= Filas; ++i)
            Adjuntar(i);
        for (int i = 1; i <= kBorrados; ++i)
            Empresa()->Execute(QStringLiteral("INSERT INTO DOCUMENTO (Numero) VALUES (?)"), {i});
        carga.Commit();
        tabla = std::make_unique<TQVNTable>(nullptr);
        tabla->SetDatabaseName(QStringLiteral("Database"));
        tabla->SetTableName(QStringLiteral("DOCUMENTO"));
        tabla->Open();
    }
    // One attached row of document i in every table.
    void Adjuntar(int i)
    {
        const QString k = QString::number(i);
        const auto e = Empresa();
        e->Execute(QStringLiteral("INSERT INTO RESPDOC (NombreTabla, ClaveTabla) VALUES ('DOCUMENTO', ?)"), {k + "|"});
        e->Execute(
            QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre) VALUES ('DOCUMENTO', ?, 'x')"), {k});
        e->Execute(
            QStringLiteral("INSERT INTO BLOBTAB (NombreTabla, ClaveTabla, IdObjeto) VALUES ('DOCUMENTO', ?, 'x')"),
            {k});
        e->Execute(
            QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) VALUES ('DOCUMENTO', ?, 'x')"),
            {k});
        e->Execute(QStringLiteral(
                       "INSERT INTO CONTACTO (NombreTabla, CodigoTabla, CodigoContacto) VALUES ('DOCUMENTO', ?, 'x')"),
                   {k});
        e->Execute(QStringLiteral("INSERT INTO RELACION (NombreTablaA, ClaveTablaA, NombreTablaB, ClaveTablaB) "
                                  "VALUES ('PEDIDO', ?, 'DOCUMENTO', ?)"),
                   {k, k});
        e->Execute(QStringLiteral("INSERT INTO EXTRADATA (FKeyNombreTabla, FKeyClaveRegistro, NombreDato) VALUES "
                                  "('DOCUMENTO', ?, 'x')"),
                   {k});
    }
    // Nanoseconds per row for the attached rows of documents 1..kBorrados.
    double Borrar()
    {
        QElapsedTimer reloj;
        reloj.start();
        for (tabla->First(); !tabla->Eof(); tabla->Next())
            if (!Modulo().EliminarRegistrosAsociados(tabla.get()))
                return -1;
        const double tiempo = double(reloj.nsecsElapsed()) / kBorrados;
        sql::Transaction vuelta(*Empresa());
        for (int i = 1; i <= kBorrados; ++i)
            Adjuntar(i);
        vuelta.Commit();
        return tiempo;
    }

    std::unique_ptr<TQVNTable> tabla;
};

void Asociados(benchmark::State &state)
{
    std::vector<double> pequena, grande;
    for (auto _ : state) {
        for (const auto &[filas, tiempos] : {std::pair{2000, &pequena}, {200000, &grande}}) {
            QTemporaryDir carpeta;
            Entorno e(carpeta.path(), filas);
            for (int ronda = 0; ronda < kRondas; ++ronda) {
                const double t = e.Borrar();
                if (t < 0)
                    state.SkipWithError("an attached row was not deleted");
                tiempos->push_back(t);
            }
        }
    }
    state.counters["pequena ns/fila"] = bench::Mediana(pequena);
    state.counters["grande ns/fila"] = bench::Mediana(grande);
    state.counters["grande/pequena"] = bench::Mediana(grande) / bench::Mediana(pequena);
}

} // namespace

BENCHMARK(Asociados)->Iterations(1)->Unit(benchmark::kMillisecond);
