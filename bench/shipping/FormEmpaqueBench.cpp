// "Introducción de Lista de Empaque" on its main window showing the packing
// list of a note of 2,000 rows (200 lines of 10 packages, 20 packages a
// pallet), moved to from a note of one row and shown at its last row, against
// a bare Qt table view of the same rows and the grid's columns (the line's
// article and description, both packagings' descriptions) read in one joined
// statement through SQLite's C API into a QStandardItemModel, shown at its
// last row. Both sides take turns in one run; counter "empaque/vista_qt"
// (target at most 3). A run whose sides show different rows fails.
// QVN_BENCH_ESCALA divides the rows, for a quick try.
#include <bench/support/EntornoBench.h>
#include <bench/support/LadosBench.h>
#include <bench/support/VentanaBench.h>
#include <genew/core/ConexionInicial.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/ui/Spin.h>
#include <shipping/Factempa.h>
#include <shipping/RegistroEnvios.h>

#include <QApplication>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <sqlite3.h>
#include <string>

using namespace qvn;

namespace {

using bench::Sql;

constexpr int kRondas = 5;
constexpr int kEnvasesLinea = 10;
constexpr int kNotaGrande = 1, kNotaPequena = 2;

int Filas()
{
    return 2000 / bench::Escala();
}

// Note 1 with the packing list of Filas() rows, note 2 with one row; the
// packing form open on note 2.
class Entorno
{
public:
    explicit Entorno(const QString &Carpeta) : entorno_(Carpeta, QStringLiteral("NO"))
    {
        ParametrosAplicacion.PathBaseDatos = Carpeta;
        if (!ExistenciaTablasOK({QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"), QStringLiteral("ARTICULO"),
                                 QStringLiteral("ENVASE"), QStringLiteral("LPACKING"), QStringLiteral("PARAFACT")}))
            std::abort();
        SesionAplicacion.CodigoEmpresa = 1;
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        base_ = bench::AbrirPlano(QStringLiteral("QVNMODELO1"), anfitrion_);
        const std::string lineas = "WITH RECURSIVE l(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM l WHERE i < " +
                                   std::to_string(Filas() / kEnvasesLinea) + ") ";
        const std::string filas = "WITH RECURSIVE f(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM f WHERE i < " +
                                  std::to_string(Filas() - 1) + ") ";
        Sql(base_, "BEGIN");
        Sql(base_, "INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, Nombre) VALUES (1, '2026-05-04', 1, "
                   "'Uno'), (2, '2026-05-04', 1, 'Uno');"
                   "INSERT INTO ENVASE (Codigo, Descripcion, Peso, NumeroEtiquetas, Medidas) VALUES ('CAJA', 'Caja "
                   "de cartón', 0.2, 1, '400x300x200'), ('PALET', 'Palet europeo', 25, 2, '1200x800x150');"
                   "INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad) VALUES (2, 1, "
                   "'A-001', 'Tornillo 1', 4);"
                   "INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, NumeroEnvaseContenedor, NumeroEnvase, "
                   "Cantidad, PesoNeto, CodigoEnvase) VALUES (2, 1, 1, 0, 1, 4, 6, 'CAJA')");
        Sql(base_, lineas + "INSERT INTO ARTICULO (Codigo, Descripcion, MasaNeta) SELECT printf('A-%03d', i), "
                            "'Tornillo ' || i, 1.5 FROM l");
        Sql(base_, lineas + "INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Descripcion, Cantidad) "
                            "SELECT 1, i, printf('A-%03d', i), 'Tornillo ' || i, 40 FROM l");
        Sql(base_, filas +
                       "INSERT INTO LPACKING (NumeroAlbaran, Linea, LineaAlbaran, NumeroEnvaseContenedor, "
                       "NumeroEnvase, Cantidad, PesoNeto, CodigoEnvase, MedidasEnvase, PesoEnvase, "
                       "PesoBrutoConEnvase, CodigoEnvaseContenedor, MedidasEnvaseContenedor, "
                       "PesoEnvaseContenedor, PesoBrutoConContenedor, CantidadEtiqContenedor, "
                       "CantidadEtiqEnvase, CantidadEtiqArticulo, NumeroEtiquetaEnvase) SELECT 1, i + 1, i / " +
                       std::to_string(kEnvasesLinea) +
                       " + 1, i / 20 + 1, i + 1, 4, 6, 'CAJA', '400x300x200', 0.2, 6.2, 'PALET', "
                       "'1200x800x150', 25, 149, 2, 1, 0, printf('%08d', i + 1) FROM f");
        Sql(base_, "COMMIT");
        Sql(base_, "ANALYZE");
        RegistrarFormsEnvios();
        NumeroAlbaranListaEmpaque = kNotaPequena;
        ventana_ = std::make_unique<bench::VentanaPrincipal<TfFACTEMPA>>(QStringLiteral("fFACTEMPA"));
    }
    ~Entorno()
    {
        ventana_.reset();
        sqlite3_close_v2(base_);
    }

    // The form moved to note Numero, shown at its last row: the last row's number (the rows) and grid texts.
    QString Empaque(int Numero)
    {
        TfFACTEMPA &form = ventana_->Form();
        form.EditRango->SetValue(Numero);
        form.Table1->Last();
        QApplication::processEvents();
        form.repaint();
        TQVNTable &tabla = *form.Table1;
        return tabla.FieldByName(QStringLiteral("Linea"))->AsString() + u'|' +
               tabla.FieldByName(QStringLiteral("Contenido"))->AsString() + u'|' +
               tabla.FieldByName(QStringLiteral("DescripcionEnvaseContenedor"))->AsString() + u'|' +
               tabla.FieldByName(QStringLiteral("DescripcionEnvase"))->AsString();
    }

    // The grid's columns of note 1 in one statement into a plain model under a Qt table view, shown at its last row.
    QString VistaQt()
    {
        sqlite3_stmt *s = bench::Preparar(
            base_, "SELECT P.LineaAlbaran, L.CodigoArticulo || ' - ' || L.Descripcion, P.Cantidad, "
                   "P.NumeroEnvaseContenedor, C.Descripcion, P.PesoEnvaseContenedor, P.MedidasEnvaseContenedor, "
                   "P.NumeroEnvase, E.Descripcion, P.PesoEnvase, P.MedidasEnvase, P.PesoNeto, P.PesoBrutoConEnvase, "
                   "P.PesoBrutoConContenedor, P.CantidadEtiqContenedor, P.CantidadEtiqEnvase, "
                   "P.CantidadEtiqArticulo, P.NumeroEtiquetaContenedor, P.NumeroEtiquetaEnvase, "
                   "P.NumeroEtiquetaArticulo FROM LPACKING P LEFT JOIN LALBARAN L ON L.NumeroAlbaran = "
                   "P.NumeroAlbaran AND L.Linea = P.LineaAlbaran LEFT JOIN ENVASE C ON C.Codigo = "
                   "P.CodigoEnvaseContenedor LEFT JOIN ENVASE E ON E.Codigo = P.CodigoEnvase WHERE P.NumeroAlbaran "
                   "= 1 ORDER BY P.NumeroAlbaran, P.Linea");
        const int columnas = sqlite3_column_count(s);
        QStandardItemModel modelo(0, columnas);
        while (sqlite3_step(s) == SQLITE_ROW) {
            QList<QStandardItem *> fila;
            for (int c = 0; c < columnas; ++c)
                fila << new QStandardItem(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, c))));
            modelo.appendRow(fila);
        }
        sqlite3_finalize(s);
        QTableView vista;
        vista.resize(ventana_->Form().size());
        vista.setModel(&modelo);
        vista.show();
        vista.scrollToBottom();
        QApplication::processEvents();
        vista.repaint();
        const int ultima = modelo.rowCount() - 1;
        return QString::number(modelo.rowCount()) + u'|' + modelo.item(ultima, 1)->text() + u'|' +
               modelo.item(ultima, 4)->text() + u'|' + modelo.item(ultima, 8)->text();
    }

private:
    bench::EntornoModulo entorno_;
    std::unique_ptr<bench::VentanaPrincipal<TfFACTEMPA>> ventana_;
    sql::FunctionHost anfitrion_;
    sqlite3 *base_ = nullptr;
};

void Empaque(benchmark::State &state)
{
    QTemporaryDir carpeta;
    Entorno entorno(carpeta.path());
    QString figuras[2];
    bench::CompararLados(
        state, "empaque/vista_qt", kRondas, [&] { entorno.Empaque(kNotaPequena); },
        [&] {
            figuras[0] = entorno.Empaque(kNotaGrande);
            return figuras[0].section(u'|', 0, 0) == QString::number(Filas());
        },
        [&] { figuras[1] = entorno.VistaQt(); },
        [&] { return figuras[0].isEmpty() || figuras[1].isEmpty() || figuras[0] == figuras[1]; });
    state.counters["filas"] = Filas();
}

} // namespace

BENCHMARK(Empaque)->Iterations(1)->Unit(benchmark::kSecond);
