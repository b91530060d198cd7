// What the tests of the SOAP carriers share: a scripted SOAP reply, what the
// loopback peer read from a request (its carrier's module), the golden
// documents and the text of the exchange log.
#pragma once

#include <support/ServidorTransportistasPrueba.h>
#include <support/TempFolder.h>

#include <platform/sql/SqlEngine.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace qvn::test {

// The peer's answer: that Body content in a SOAP 1.1 envelope (prefix soapenv).
inline QJsonObject RespuestaSOAP(const QString &Cuerpo, int Estado = 200)
{
    return QJsonObject{
        {QStringLiteral("estado"), Estado},
        {QStringLiteral("tipo"), QStringLiteral("text/xml; charset=utf-8")},
        {QStringLiteral("cuerpo"), QStringLiteral("<soapenv:Envelope xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/"
                                                  "envelope/\"><soapenv:Body>") +
                                       Cuerpo + QStringLiteral("</soapenv:Body></soapenv:Envelope>")}};
}

// What the carrier's module of the peer read from request N.
inline QJsonObject Datos(const ServidorTransportistasPrueba &Servidor, int N)
{
    return Servidor.Peticion(N)[QStringLiteral("datos")].toObject();
}

// The text of the first [name, text] pair of that name; "<ausente>" when none.
inline QString Campo(const QJsonArray &Campos, const QString &Nombre)
{
    for (const QJsonValue &c : Campos)
        if (c.toArray().at(0).toString() == Nombre)
            return c.toArray().at(1).toString();
    return QStringLiteral("<ausente>");
}
inline QString Campo(const QJsonObject &Datos, const QString &Nombre)
{
    return Campo(Datos[QStringLiteral("campos")].toArray(), Nombre);
}

// The subtree at a "/"-separated path of a tree the peer read ([name, tree]
// pairs, a text at the leaves); undefined when a step is missing. A step
// "name#k" takes the k-th (from 0) child of that name.
inline QJsonValue Rama(const QJsonValue &Arbol, const QString &Ruta)
{
    QJsonValue n = Arbol;
    for (const QString &paso : Ruta.split(u'/', Qt::SkipEmptyParts)) {
        const QString nombre = paso.section(u'#', 0, 0);
        int k = paso.contains(u'#') ? paso.section(u'#', 1).toInt() : 0;
        QJsonValue siguiente = QJsonValue::Undefined;
        for (const QJsonValue &h : n.toArray())
            if (h.toArray().at(0).toString() == nombre && k-- == 0) {
                siguiente = h.toArray().at(1);
                break;
            }
        if (siguiente.isUndefined())
            return siguiente;
        n = siguiente;
    }
    return n;
}
// The text at the path; "<ausente>" when it is missing.
inline QString Nodo(const QJsonValue &Arbol, const QString &Ruta)
{
    const QJsonValue n = Rama(Arbol, Ruta);
    return n.isUndefined() ? QStringLiteral("<ausente>") : n.isString() ? n.toString() : QStringLiteral("<elementos>");
}
// How many children the subtree at the path has.
inline int Cuantos(const QJsonValue &Arbol, const QString &Ruta)
{
    return int(Rama(Arbol, Ruta).toArray().size());
}

// The operation's arguments of request N as "name=text", a document wrapped in CDATA as "<documento>".
inline QStringList Argumentos(const ServidorTransportistasPrueba &Servidor, int N)
{
    QStringList r;
    for (const QJsonValue &a : Datos(Servidor, N)[QStringLiteral("argumentos")].toArray()) {
        const QString valor = a.toArray().at(1).toString();
        r << a.toArray().at(0).toString() + u'=' +
                 (valor.startsWith(QLatin1String("<![CDATA[")) ? QStringLiteral("<documento>") : valor);
    }
    return r;
}

// A golden document of tests/shipping/dorados, as UTF-8 text.
inline QString Dorado(const QString &Nombre)
{
    QFile f(QDir(SourceDir()).filePath(QStringLiteral("tests/shipping/dorados/") + Nombre));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll())
                                       : QStringLiteral("<sin el archivo ") + Nombre + u'>';
}

// A statement on company 1's file as SQLite runs it: the triggers that make a write fail.
inline void ArchivoEmpresa(const char *Sentencia)
{
    sqlite3 *archivo = nullptr;
    ASSERT_EQ(sqlite3_open(sql::Engine::Instance().PathOf(QStringLiteral("QVNMODELO1")).toUtf8().constData(), &archivo),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(archivo, Sentencia, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(archivo);
}

// Every file of the exchange log, as text.
inline QStringList TextoLogs(const QString &Carpeta)
{
    QStringList r;
    for (const QFileInfo &a : QDir(Carpeta).entryInfoList(QDir::Files, QDir::Name)) {
        QFile f(a.filePath());
        if (f.open(QIODevice::ReadOnly))
            r << QString::fromUtf8(f.readAll());
    }
    return r;
}

} // namespace qvn::test
