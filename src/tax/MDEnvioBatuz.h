// The Batuz sender (global instance MDEnvioBatuz): an LROE return checked
// against the schema its model and book name in XSDKEYS.txt, gzip-compressed
// and posted with the tax authority's client certificate and the Batuz
// request headers; a transfer that breaks is tried again a bounded number of
// times. The answer is the decompressed reply file for the reply processing,
// or a text beginning with "Error". Working files carry a fresh GUID in
// their names and are removed when the send ends.
#pragma once

#include <platform/base/TDataModule.h>

#include <QByteArray>
#include <QString>

namespace qvn {

struct TBatuzInteresado
{
    QString nif;
    QString nrs;
    QString ap1;
    QString ap2;
};

struct TBatuzDatosRelevantes
{
    QString mode;
    QString ejer;
};

// The record of the "eus-bizkaia-n3-data" header.
struct TBatuzData
{
    QString con = QStringLiteral("LROE");
    QString apa;
    TBatuzInteresado inte;
    TBatuzDatosRelevantes drs;
    // Its members in the order the service reads them.
    QByteArray ToJSON() const;
};

class TMDEnvioBatuz : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDEnvioBatuz(TComponent *AOwner = nullptr);
    ~TMDEnvioBatuz() override;

    // The path of the decompressed reply (the caller removes it), or a text
    // beginning with "Error".
    QString EnviarXML(const QString &XML, const QString &Formato, const QString &TipoLibro, const QString &Capitulo,
                      const QString &Ejercicio, const QString &URL);
    // The return's document element bound to the prefix "L" (its children
    // are in no namespace) behind the XML declaration.
    static QString FormatearXML(const QString &XML);
    static TBatuzData CrearDatosBatuz(const QString &Capitulo, const QString &Ejercicio, const QString &Formato);
    // Cabeceras: the reply's headers as Name=Value lines, or "Error: ..." when
    // no reply came; ArchivoRespuesta: the file holding the reply's body.
    void EnviarArchivoLROE(const QString &ArchivoGZ, const QString &URL, QString &ArchivoRespuesta, QString &Cabeceras,
                           const TBatuzData &Datos);
    // The schema of a model's book named by XSDKEYS.txt; empty when none.
    static QString EsquemaLROE(const QString &Formato, const QString &TipoLibro);

    // Tries of a send whose transfer broke, and the pause between them.
    static constexpr int IntentosEnvio = 6;
    static constexpr int MilisegundosEntreIntentos = 2000;
    int IxSemaforoDoPost = 0;
};

extern TMDEnvioBatuz *MDEnvioBatuz;

} // namespace qvn
