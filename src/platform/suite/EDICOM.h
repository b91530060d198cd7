// The suite's EDICOM mailbox class (TbcEDICOM): send a document, download
// one and confirm it collected, list those waiting. The service's protocol
// is not known to this system: the class built in answers every call with
// an "Error:" text, and a caller (a test) may put another in its place
// through Fabrica.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace qvn {

// The company's account at the service ([EDICOM] of PARAODET.CfgEDI), the
// key in the clear only for the call.
struct TCuentaEDICOM
{
    QString Url, Usuario, ClaveAcceso, Dominio, Esquema;
};

// A document waiting at the service.
struct TDocumentoEDICOM
{
    QString Id;
    QDate Fecha;
    QDateTime Hora;
    QString Remitente; // mailbox "@" domain
    QString Referencia;
    int Tamanio = 0;
};

class TbcEDICOM
{
public:
    virtual ~TbcEDICOM();
    // The service's identifier of the sent document, or a text holding "Error:".
    virtual QString EnviarDocumento(const TCuentaEDICOM &Cuenta, const QString &PathDocumento, const QString &Destino,
                                    const QString &Referencia, const QString &NombreFichero);
    // Empty when the document was written to PathDocumento, else the error text.
    virtual QString DescargarDocumento(const TCuentaEDICOM &Cuenta, const QString &PathDocumento,
                                       const QString &Referencia);
    virtual QString ConfirmarDocumento(const TCuentaEDICOM &Cuenta, const QString &Id);
    // The waiting documents; a non-empty MsgError is a failure.
    virtual QList<TDocumentoEDICOM> ObtenerListaDocumentos(const TCuentaEDICOM &Cuenta, QString &MsgError);

    // The class in use: Fabrica's when set, else the one built in.
    static std::unique_ptr<TbcEDICOM> Crear();
    static std::function<std::unique_ptr<TbcEDICOM>()> Fabrica;
};

} // namespace qvn
