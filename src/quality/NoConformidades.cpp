/*
 * Closes a non-conformity report and opens its successor in one transaction. ResolverInformeNC
 * reads the old row before the transaction, marks it resolved, reworks the row in memory and
 * inserts it under a number proposed by SiguienteInformeNC. A failure of the update or the insert
 * undoes both and gives 0.
 */
#include <quality/NoConformidades.h>

#include <genew/core/SentenciasBD.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/DateTime.h>

#include <QStringList>

namespace qvn {

namespace {

const QString AvisoInformeNCEnUso =
    QStringLiteral("¡El Informe de No Conformidad está siendo utilizado por otro usuario!");

} // namespace

int SiguienteInformeNC()
{
    // MAX over an empty table is null, which toInt turns into 0, so the first number is 1. Nothing
    // reserves the number, so another user may take it before the insert.
    return bd::Valor(QStringLiteral("SELECT MAX(NumeroInforme) FROM NOCONFM")).toInt() + 1;
}

int ResolverInformeNC(int NumeroInforme, const QString &TipoNC, bool PuedeRevocar)
{
    QVariantMap informe;
    try {
        informe = bd::Fila(QStringLiteral("SELECT * FROM NOCONFM WHERE NumeroInforme = ?"), {NumeroInforme});
    } catch (const std::exception &) {
    }
    // A failed read and a missing report both leave the map empty and end here, before anything is
    // written.
    if (informe.isEmpty() || !ModuloDatos) {
        MensajeAviso(AvisoInformeNCEnUso);
        return 0;
    }
    if (informe.value(QStringLiteral("Situacion")).toString() == u"Resuelto" && !PuedeRevocar) {
        MensajeInformacion(QStringLiteral("No es posible revocar un Informe de No Conformidad ya Resuelto"));
        MensajeAviso(AvisoInformeNCEnUso);
        return 0;
    }
    TTransaccion transaccion;
    try {
        // Exactly one row must change; any other count is thrown to the handler just below, so
        // that it is undone like a database error.
        if (bd::Ejecutar(QStringLiteral("UPDATE NOCONFM SET Situacion = ? WHERE NumeroInforme = ?"),
                         {QStringLiteral("Resuelto"), NumeroInforme}) != 1)
            throw std::runtime_error("NOCONFM");
    } catch (const std::exception &) {
        transaccion.Deshacer();
        MensajeAviso(AvisoInformeNCEnUso);
        return 0;
    }
    // The follow-up copies the resolved report field by field.
    informe.insert(QStringLiteral("Fecha"), Date().ToQDateTime());
    // Inserting under an existing key replaces the copied value. The map's keys are case
    // sensitive, so these names must match the column names as read, or the column would appear
    // twice in the INSERT.
    informe.insert(QStringLiteral("TipoNC"), TipoNC);
    informe.insert(QStringLiteral("Situacion"), QStringLiteral("No Resuelto"));
    informe.insert(QStringLiteral("MotivoNC"),
                   QStringLiteral("Este Informe ha sido creado al resolver el Informe de No Conformidad: ") +
                       QString::number(NumeroInforme) + QStringLiteral("\r\n") +
                       informe.value(QStringLiteral("MotivoNC")).toString());
    // The old number must not be copied: the new one has the first column and mark, and is handed
    // over apart from valores, which therefore holds one value fewer than there are marks.
    informe.remove(QStringLiteral("NumeroInforme"));
    QStringList columnas{QStringLiteral("NumeroInforme")}, marcas{QStringLiteral("?")};
    QVariantList valores;
    for (auto campo = informe.cbegin(); campo != informe.cend(); ++campo) {
        columnas << campo.key();
        marcas << QStringLiteral("?");
        valores << campo.value();
    }
    int nuevo = 0;
    try {
        const QString resultado = ModuloDatos->DoInsertarRegistro(
            QStringLiteral("INSERT INTO NOCONFM (") + columnas.join(QStringLiteral(", ")) +
                QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", ")) + u')',
            valores, 0, SiguienteInformeNC());
        // The insert answers with text; anything that is not a number counts as a failure.
        bool ok = false;
        nuevo = resultado.toInt(&ok);
        if (!ok)
            nuevo = 0;
    } catch (const std::exception &) {
        nuevo = 0;
    }
    if (nuevo == 0) {
        MensajeAviso(QStringLiteral("¡El Informe de No Conformidad no ha sido registrado!"));
        transaccion.Deshacer();
        MensajeAviso(QStringLiteral("¡ La transacción no ha sido completada ! Inténtelo de nuevo."));
        return 0;
    }
    // The new number is given only after the commit succeeds.
    return transaccion.Finalizar() ? nuevo : 0;
}

} // namespace qvn
