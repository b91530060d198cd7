// qvnimprimir: prints documents with a print format of a company database,
// outside the program, for checks of the print engine.
//
//   qvnimprimir BASE.db FORMATO DOCUMENTOS.json DESTINO [--dpi N] [--marca-agua TEXTO]
//                [--ticketbai] [--impresora]
//
// BASE.db is a database file holding the table IMPRESO; FORMATO its Codigo.
// DOCUMENTOS.json describes the two temporary tables:
//   {"cabecera": {"columnas": {"Numero": "ftInteger", ...}, "filas": [{...}, ...]},
//    "lineas":   {"columnas": {...}, "filas": [...]},
//    "maestros": ["Numero"], "clave": ["Numero"]}
// DESTINO is "PDF:" + a file path, "LISTA" (every draw call on standard
// output) or "CRUDO:" + a file path (the raw bytes a printer would get).
// The exit code is 0 when the documents were composed and written.
#include <genew/data/FuncionesTipos.h>
#include <genew/printing/TablaImpresos.h>
#include <genew/printing/TrabajoImpreso.h>

#include <platform/sql/SqlEngine.h>

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

#include <cstdio>

using namespace qvn;

namespace {

// Returns 2, for a wrong number of arguments or an unrecognised DESTINO, so a caller can tell a
// wrong command line from a run that failed, which returns 1.
int Uso()
{
    std::fputs("uso: qvnimprimir BASE.db FORMATO DOCUMENTOS.json PDF:archivo.pdf|LISTA|CRUDO:archivo "
               "[--dpi N] [--marca-agua TEXTO] [--ticketbai] [--impresora]\n",
               stderr);
    return 2;
}

// Adds the columns before the rows, so that the rows find their columns declared. QJsonObject
// iterates its keys in sorted order, so the columns are added by name and not in the order written
// in the document. A missing object reads as an empty one and adds nothing.
void LeerTabla(const QJsonObject &Objeto, TTablaImpreso &Tabla)
{
    const QJsonObject Columnas = Objeto.value(QStringLiteral("columnas")).toObject();
    for (auto C = Columnas.begin(); C != Columnas.end(); ++C) {
        const TFieldType Tipo = TipoCampoDeNombre(C.value().toString());
        // A type name that is not recognised makes a text column instead of stopping the run.
        Tabla.AgregarColumna(C.key(), Tipo == TFieldType::ftUnknown ? TFieldType::ftString : Tipo);
    }
    for (const QJsonValue &Fila : Objeto.value(QStringLiteral("filas")).toArray())
        Tabla.AgregarFila(Fila.toObject().toVariantHash());
}

// A missing value, or one that is not an array, gives an empty list, so "maestros" and "clave" may
// be left out of the document.
QStringList Lista(const QJsonValue &Valor)
{
    QStringList Nombres;
    for (const QJsonValue &V : Valor.toArray())
        Nombres << V.toString();
    return Nombres;
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is constructed, which is when Qt picks its platform
    // plugin. The offscreen one needs no display; a value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication Aplicacion(argc, argv);
    QStringList Argumentos = Aplicacion.arguments().mid(1);
    TTrabajoImpreso Trabajo;
    bool Impresora = false;
    // Options are cut out of the list where they stand, so they may come anywhere, and the index
    // advances only over arguments that stay. With BASE --dpi 300 FORMATO, index 1 drops two
    // entries and then meets FORMATO. An option missing its value stays and is counted as a
    // positional argument by the check that follows.
    for (qsizetype I = 0; I < Argumentos.size();) {
        const QString A = Argumentos[I];
        if (A == QLatin1String("--dpi") && I + 1 < Argumentos.size()) {
            Trabajo.ResolucionPDF = Argumentos[I + 1].toInt();
            Argumentos.remove(I, 2);
        } else if (A == QLatin1String("--marca-agua") && I + 1 < Argumentos.size()) {
            Trabajo.Composicion.MarcaAguaImpreso = Argumentos[I + 1];
            Argumentos.remove(I, 2);
        } else if (A == QLatin1String("--ticketbai")) {
            Trabajo.Composicion.Servicios.TieneTicketBAI = true;
            Argumentos.remove(I);
        } else if (A == QLatin1String("--impresora")) {
            Impresora = true;
            Argumentos.remove(I);
        } else {
            ++I;
        }
    }
    if (Argumentos.size() != 4)
        return Uso();
    const QFileInfo Base(Argumentos[0]);
    const QString Destino = Argumentos[3];

    QFile Archivo(Argumentos[2]);
    if (!Archivo.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s\n", qPrintable(Archivo.errorString()));
        return 1;
    }
    QJsonParseError ErrorJson;
    // A failed parse gives an empty object, the same as a document with nothing in it; only
    // ErrorJson tells them apart.
    const QJsonObject Documentos = QJsonDocument::fromJson(Archivo.readAll(), &ErrorJson).object();
    if (ErrorJson.error != QJsonParseError::NoError) {
        std::fprintf(stderr, "%s\n", qPrintable(ErrorJson.errorString()));
        return 1;
    }
    TComposicionImpreso &C = Trabajo.Composicion;
    LeerTabla(Documentos.value(QStringLiteral("cabecera")).toObject(), C.Cabecera);
    LeerTabla(Documentos.value(QStringLiteral("lineas")).toObject(), C.Lineas);
    C.CamposMaestros = Lista(Documentos.value(QStringLiteral("maestros")));
    C.CamposClave = Lista(Documentos.value(QStringLiteral("clave")));
    C.FormatoImpreso = Argumentos[1];
    C.Servicios.DirectorioTrabajo = QFileInfo(Archivo).absolutePath();

    std::shared_ptr<sql::Connection> Conexion;
    try {
        // The engine opens a database by name inside a data folder, so the path is split:
        // datos/EMP1.db gives the folder datos and the name EMP1.
        sql::Engine::Instance().SetDataFolder(Base.absolutePath());
        Conexion = sql::Engine::Instance().Open(Base.completeBaseName());
    } catch (const sql::SqlError &E) {
        std::fprintf(stderr, "%s\n", qPrintable(E.text()));
        return 1;
    }
    // Called back while the document is composed. It holds Conexion by reference, so the
    // connection must stay open until then; an SQL error is printed and becomes "not found"
    // instead of escaping through the composition.
    C.Servicios.BuscarImpreso = [&](const QString &Codigo, TDefinicionImpreso &D) {
        try {
            return LeerImpreso(*Conexion, Codigo, D);
        } catch (const sql::SqlError &E) {
            std::fprintf(stderr, "%s\n", qPrintable(E.text()));
            return false;
        }
    };

    // The PDF route ends here, before the printer flag is set, so --impresora has no effect on it.
    // The 4 skips the "PDF:" prefix.
    if (TTrabajoImpreso::EsDestinoPDF(Destino))
        return Trabajo.ImprimirPDF(Destino.mid(4)) ? 0 : 1;

    // CRUDO turns printer mode on by itself, while LISTA needs --impresora for it. The flag is set
    // before the canvas is built, because the canvas takes it too.
    C.Impresora = Impresora || Destino.startsWith(QLatin1String("CRUDO:"));
    TLienzoGrabacion Lienzo(Trabajo.ResolucionPDF, C.Impresora);
    if (C.ProcesarImpreso(Lienzo) != TComposicionImpreso::TResultado::Compuesto)
        return 1;
    if (Destino == QLatin1String("LISTA")) {
        QTextStream Salida(stdout);
        for (const QString &Llamada : std::as_const(Lienzo.Llamadas))
            Salida << Llamada << '\n';
        return 0;
    }
    if (!Destino.startsWith(QLatin1String("CRUDO:")))
        return Uso();
    const QByteArray &Bytes = Lienzo.BytesCrudos;
    QFile Crudo(Destino.mid(6));
    // write() returns the bytes taken, or -1, so a partial write counts as a failure as well.
    if (!Crudo.open(QIODevice::WriteOnly) || Crudo.write(Bytes) != Bytes.size()) {
        std::fprintf(stderr, "%s\n", qPrintable(Crudo.errorString()));
        return 1;
    }
    return 0;
}
