/*
 * Decides whether a document may be printed again, from its latest row in CTRLIMPR, and adds a new
 * row when printing goes ahead. Gancho wraps the check as a callable that forwards to
 * ControlImpresionOK. That method builds the document's key from the header row, looks the key up,
 * asks or informs the user when a row is found, and finally calls Registrar. The connection and
 * the user code are shared by the lookup and the insert.
 */
#include <genew/printing/ControlImpresion.h>

#include <genew/data/Mensajes.h>

#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

TControlImpresion::TControlImpresion(std::shared_ptr<sql::Connection> Conexion, QString CodigoUsuario)
    : FConexion(std::move(Conexion)), FCodigoUsuario(std::move(CodigoUsuario))
{}

std::function<bool(const TDefinicionImpreso &, const TTablaImpreso &, int)>
TControlImpresion::Gancho(const QString &Control, const QStringList &CamposClave)
{
    // The callable holds its own copies of the control and key fields but only a pointer to this
    // object, so the object must outlive it.
    return [this, Control, CamposClave](const TDefinicionImpreso &Formato, const TTablaImpreso &Cabecera, int Fila) {
        return ControlImpresionOK(Control, Formato, Cabecera, Fila, CamposClave);
    };
}

bool TControlImpresion::ControlImpresionOK(const QString &Control, const TDefinicionImpreso &Formato,
                                           const TTablaImpreso &Cabecera, int Fila, const QStringList &CamposClave)
{
    // Without a control the print is neither checked nor recorded.
    if (Control.isEmpty() || Control == QLatin1String("Ninguno"))
        return true;
    QStringList Partes;
    for (const QString &Campo : CamposClave) {
        const int C = Cabecera.Columna(Campo);
        // A key field that the header table lacks is skipped. Values "A" and "15" give the key
        // "A|15".
        if (C >= 0)
            Partes << Cabecera.Filas[Fila][C].toString();
    }
    const QString Clave = Partes.join(QLatin1Char('|'));
    if (Clave.isEmpty())
        return true;
    // The "solo para Eliminar" controls skip the lookup, yet their prints are still recorded
    // below.
    if (!Control.contains(QLatin1String("solo para Eliminar"))) {
        try {
            // Newest first, so the message quotes the latest print; Id decides between prints of
            // the same second.
            auto Consulta = FConexion->Prepare(QStringLiteral(
                "SELECT TOP 1 Fecha, Hora, CodigoUsuario FROM CTRLIMPR WHERE CodigoImpreso = ? AND ClaveRegistro = ? "
                "ORDER BY Fecha DESC, Hora DESC, Id DESC"));
            Consulta->Bind(0, Formato.Codigo);
            Consulta->Bind(1, Clave);
            Consulta->Execute();
            if (Consulta->Next()) {
                const QString Texto =
                    QStringLiteral("El documento actual N.") + Clave + QStringLiteral(" ya ha sido impreso el ") +
                    DateToStr(TDateTime::FromQDateTime(Consulta->Value(0).toDateTime())) + QStringLiteral(" a las ") +
                    FormatDateTime(QStringLiteral("hh:nn"), TDateTime::FromQDateTime(Consulta->Value(1).toDateTime())) +
                    QStringLiteral(" por el usuario ") + Consulta->Value(2).toString();
                // Only the exact value "Advertencia" asks. Whatever other control gets this far
                // refuses the print.
                if (Control == QLatin1String("Advertencia")) {
                    QString Respuesta = QStringLiteral("NO");
                    MensajeConfirmacion(Texto + QStringLiteral(". ¿Desea volverlo a imprimir en cualquier caso?"),
                                        QStringLiteral("NO"), Respuesta);
                    // The answer starts as "NO", so only an explicit "SI" lets the print continue.
                    if (Respuesta != QLatin1String("SI"))
                        return false;
                } else {
                    MensajeInformacion(Texto + QStringLiteral(" y ha sido bloqueado. Para desbloquearlo póngase en "
                                                              "contacto con el Administrador."));
                    return false;
                }
            }
        } catch (const sql::SqlError &E) {
            MensajeAviso(E.text());
            // A failed lookup refuses the print, because the history is unknown.
            return false;
        }
    }
    // The row is written before the document is drawn. A failed insert is reported by Registrar
    // and does not stop the print.
    Registrar(Formato, Clave);
    return true;
}

bool TControlImpresion::Registrar(const TDefinicionImpreso &Formato, const QString &Clave)
{
    // The clock is read once, so date and time agree even around midnight. Fecha gets the day at
    // 00:00, and Hora gets the time, cut to seconds, on 1899-12-30, the zero day of TDateTime.
    const QDateTime Ahora = Clock::Now();
    try {
        // The number is taken in the same statement that writes the row.
        FConexion->Execute(
            QStringLiteral("INSERT INTO CTRLIMPR (Id, CodigoImpreso, NombreTabla, ClaveRegistro, Fecha, "
                           "Hora, CodigoUsuario) SELECT ISNULL(MAX(Id), 0) + 1, ?, ?, ?, ?, ?, ? "
                           "FROM CTRLIMPR"),
            {Formato.Codigo, Formato.TablaControlImpresion, Clave, QDateTime(Ahora.date(), QTime(0, 0)),
             QDateTime(QDate(1899, 12, 30), QTime(Ahora.time().hour(), Ahora.time().minute(), Ahora.time().second())),
             FCodigoUsuario});
        return true;
    } catch (const sql::SqlError &E) {
        MensajeAviso(QStringLiteral("Imposible grabar el registro. Motivo: ") + E.text());
        return false;
    }
}

} // namespace qvn
