// Record and dataset utilities: the safe post that takes the next free
// number, a table's SELECT list, step-by-step navigation of a one-row query
// and the search that re-runs a query on field values.
#include "ModuloDatos.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNQuery.h>
#include <platform/data/DataSet.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>

namespace qvn {

void TModuloDatos::GrabarRegistroSeguro(TDataSet *Tabla, TField *Campo)
{
    if (!Tabla || !Campo)
        return;
    qint64 numero = Campo->AsLargeInt();
    QVariantList copia;
    for (int i = 0; i < Tabla->FieldCount(); ++i)
        copia << Tabla->Fields(i)->Value();
    const QString nombre = Campo->FieldName();
    bool reasignado = false;
    for (int intento = 1;; ++intento) {
        try {
            Tabla->Post();
            break;
        } catch (const std::exception &error) {
            // The rule is wider than the engine's kind: any dataset may be
            // posted here, also one with no engine under it whose only word
            // for a taken key is "Key violation" (an error without a kind,
            // read by its text). Only a taken primary key is mended by the
            // next number; another unique index never is, so it is not retried.
            if (ClaveViolada(error) != TClaveViolada::Primaria || intento >= MaxReintentosGrabacion) {
                MarcarErrorTransaccion();
                throw;
            }
        }
        // The number is taken: the same row again, as a new one, with the next number.
        Tabla->Cancel();
        Tabla->Append();
        for (int i = 0; i < Tabla->FieldCount() && i < copia.size(); ++i)
            if (!Tabla->Fields(i)->ReadOnly())
                Tabla->Fields(i)->SetValue(copia[i]);
        Tabla->FieldByName(nombre)->SetValue(++numero);
        reasignado = true;
    }
    if (reasignado)
        MensajeInformacion(QStringLiteral("El ") + SepararPalabras(nombre) +
                           QStringLiteral(" ha sido reasignado con el número ") + QString::number(numero));
}

QString TModuloDatos::GetClausulaSELECTTabla(const QString &NombreTabla, const QString &Opciones)
{
    return NombreCamposTabla(NombreTabla, Opciones).replace(QLatin1Char(';'), QLatin1Char(','));
}

QString TModuloDatos::NavegarDataSet(TQVNQuery *Query, const QString &Accion, const QString &Opciones)
{
    if (!Query || !Query->Active() || Query->FieldCount() == 0)
        return {};
    const bool vivo = Query->RequestLive();
    const QString clave = Query->Fields(0)->FieldName();
    const QString tabla = TablaDeSentencia(Query->SQL());
    QString actual = Query->Fields(0)->AsString();
    const bool conValor = Accion.contains(QLatin1Char('=')) &&
                          (Accion.contains(QLatin1String("Anterior")) || Accion.contains(QLatin1String("Actual")));
    if (conValor)
        actual = Accion.section(QLatin1Char('='), 1);
    const QString minimo = QStringLiteral("SELECT MIN(") + clave + QStringLiteral(") FROM ") + tabla;
    const QString maximo = QStringLiteral("SELECT MAX(") + clave + QStringLiteral(") FROM ") + tabla;
    const QString vecino =
        QStringLiteral("SELECT TOP 1 ") + clave + QStringLiteral(" FROM ") + tabla + QStringLiteral("  WHERE ") + clave;
    QString sentencia, extremo, respuesta;
    if (Accion.contains(QLatin1String("Siguiente"))) {
        sentencia = vecino + QStringLiteral(" > ") + Entrecomillar(actual) + QStringLiteral("  ORDER BY 1");
        extremo = maximo;
        respuesta = QStringLiteral("Ultimo_Registro");
    } else if (Accion.contains(QLatin1String("Anterior"))) {
        sentencia = vecino + QStringLiteral(" < ") + Entrecomillar(actual) + QStringLiteral("  ORDER BY 1 DESC");
        extremo = minimo;
        respuesta = QStringLiteral("Primer_Registro");
    } else if (Accion.contains(QLatin1String("Actual"))) {
        sentencia = vecino + QStringLiteral(" = ") + Entrecomillar(actual);
        respuesta = QStringLiteral("Registro_No_Encontrado");
    } else if (Accion.contains(QLatin1String("Primero"))) {
        sentencia = minimo;
        extremo = minimo;
        respuesta = QStringLiteral("Primer_Registro");
    } else if (Accion.contains(QLatin1String("Ultimo"))) {
        sentencia = maximo;
        extremo = maximo;
        respuesta = QStringLiteral("Ultimo_Registro");
    } else {
        return {};
    }
    const bool silenciosa = Opciones.contains(QLatin1String("Silenciosa"));
    QString valor = QuitarSaltoFinal(EjecutarSentenciaSQL(sentencia, ConexionDatabase));
    if (valor.startsWith(QLatin1String("Error.")))
        return {};
    if (!valor.isEmpty()) {
        respuesta.clear();
    } else if (extremo.isEmpty()) {
        if (!silenciosa)
            MensajeInformacion(QStringLiteral("¡El registro no existe!"));
        return respuesta;
    } else {
        valor = QuitarSaltoFinal(EjecutarSentenciaSQL(extremo, ConexionDatabase));
    }
    Query->Close();
    Query->SetRequestLive(vivo);
    Query->SetSQL(QStringLiteral("SELECT ") + GetClausulaSELECTTabla(tabla) + QStringLiteral(" FROM ") + tabla +
                  QStringLiteral("  WHERE ") + clave + QStringLiteral(" = ") + Entrecomillar(valor));
    EjecutarQuery(*Query, QStringLiteral("Open"));
    if (!silenciosa && respuesta == u"Primer_Registro")
        MensajeInformacion(QStringLiteral("Está Vd. en el primer registro"));
    else if (!silenciosa && respuesta == u"Ultimo_Registro")
        MensajeInformacion(QStringLiteral("Está Vd. en el último registro"));
    return respuesta;
}

bool TModuloDatos::BuscarEnQuery(TQVNQuery *Query, const QString &Parametros, const QString &Opciones)
{
    if (!Query)
        return false;
    Query->Close();
    if (Opciones.contains(QLatin1String("RequestLive")))
        Query->SetRequestLive(true);
    const QStringList partes = Parametros.split(QLatin1Char('|'));
    const QString tabla = partes.value(0);
    QStringList condiciones;
    for (int i = 1; i < partes.size(); ++i) {
        if (partes[i].isEmpty())
            continue;
        condiciones << partes[i].section(QLatin1Char('='), 0, 0) + QStringLiteral(" = ") +
                           Entrecomillar(partes[i].section(QLatin1Char('='), 1));
    }
    const QString where =
        condiciones.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condiciones.join(QStringLiteral(" AND "));
    if (Opciones.contains(QLatin1String("SinMemos")))
        Query->SetSQL(QStringLiteral("SELECT ") + GetClausulaSELECTTabla(tabla, QStringLiteral("SinMemos")) +
                      QStringLiteral("  FROM ") + tabla + QLatin1Char(' ') + where);
    else
        Query->SetSQL(QStringLiteral("SELECT * FROM ") + tabla + QLatin1Char(' ') + where);
    return EjecutarQuery(*Query, QStringLiteral("Open")) && !Query->IsEmpty();
}

void TModuloDatos::GetTextInteger(TField *Sender, QString &Text, bool)
{
    if (!Sender)
        return;
    const QString texto = Sender->AsString();
    Text = texto == u"0" ? QString() : texto;
}

} // namespace qvn
