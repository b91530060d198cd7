#include "VisoresRegistro.h"

#include "DialogosGenericos.h"

#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/PeticionesDialogos.h>
#include <platform/base/TDataModule.h>
#include <platform/data/Field.h>
#include <platform/rtl/FormatSettings.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/Application.h>
#include <platform/ui/TForm.h>

#include <memory>

namespace qvn {

QString NombreTablaResponsabilidad;
QString ClaveRegistroResponsabilidad;

namespace {

bool DeModuloDatos(const TDataSet *Tabla)
{
    return dynamic_cast<const TDataModule *>(Tabla->Owner()) != nullptr;
}

QString ConexionDeDataSet(const TDataSet *Tabla)
{
    if (const auto *tabla = dynamic_cast<const TQVNTable *>(Tabla))
        return tabla->DatabaseName();
    if (const auto *consulta = dynamic_cast<const TQVNQuery *>(Tabla))
        return consulta->DatabaseName();
    return {};
}

QString TextoVisible(const TField *Campo)
{
    const QString texto = Campo->AsString();
    return QString(texto).replace(CRLF, QStringLiteral(" "));
}

// The user fields of a table: name and type of each CAMPOUSR row naming
// the same physical table, in table order.
QList<QPair<QString, QString>> CamposUsuarioDe(const QString &Tabla)
{
    QList<QPair<QString, QString>> campos;
    try {
        TQVNDatabase *general = ConexionServicio(ConexionDatabaseGeneral);
        if (!general)
            return campos;
        auto consulta = general->Conexion()->Prepare(QStringLiteral(
            "SELECT NombreTabla, NombreCampo, TipoCampo FROM CAMPOUSR ORDER BY NombreTabla, OrdenCampo"));
        consulta->Execute();
        const QString fisica = TModuloDatos::NombreTablaReal(Tabla);
        while (consulta->Next())
            if (TModuloDatos::NombreTablaReal(consulta->Value(0).toString()).compare(fisica, Qt::CaseInsensitive) == 0)
                campos.append({consulta->Value(1).toString(), consulta->Value(2).toString()});
    } catch (const std::exception &) {
    }
    return campos;
}

// A table on the source's row, found by the source's own key columns read
// by name; nothing unless the row found holds exactly those key values.
std::unique_ptr<TQVNTable> TablaEnFilaDe(TDataSet *Origen, const QString &Conexion, const QString &Tabla)
{
    auto tabla = std::make_unique<TQVNTable>(nullptr);
    try {
        tabla->SetDatabaseName(Conexion);
        tabla->SetTableName(TModuloDatos::NombreTablaReal(Tabla));
        if (!ModuloDatos || !ModuloDatos->AbrirEIniciarTablaOK(tabla.get()))
            return nullptr;
        const QStringList claves = tabla->CamposIndice();
        if (claves.isEmpty())
            return nullptr;
        QVariantList valores;
        for (const QString &clave : claves) {
            const TField *campo = Origen->FindField(clave);
            if (!campo)
                return nullptr;
            valores << campo->Value();
        }
        if (!tabla->FindKey(valores))
            return nullptr;
        for (const QString &clave : claves)
            if (tabla->FieldByName(clave)->AsString() != Origen->FieldByName(clave)->AsString())
                return nullptr;
        return tabla;
    } catch (const std::exception &) {
        return nullptr;
    }
}

} // namespace

void VisualizarCamposRegistro(TDataSet *Tabla)
{
    if (!Tabla || !Tabla->Active())
        return;
    try {
        if (auto *tabla = dynamic_cast<TQVNTable *>(Tabla))
            tabla->Refresh();
        else
            Tabla->Refresh();
    } catch (const std::exception &) {
    }
    TPeticionVisorCampos peticion;
    peticion.Modo = QStringLiteral("VisorCampos");
    for (int i = 0; i < Tabla->FieldCount(); ++i) {
        const TField *campo = Tabla->Fields(i);
        if (ModuloDatos && ModuloDatos->EsCampoNoVisibleUsuarioActual(campo->FieldName())) {
            peticion.Filas.append(TPeticionVisorCampos::TFila());
            continue;
        }
        QString valor;
        if (campo->DataType() == TFieldType::ftDateTime && campo->FieldName().toUpper().contains(QLatin1String("HORA")))
            valor = campo->IsNull() ? QString() : TimeToStr(TDateTime::FromQDateTime(campo->AsDateTime()));
        else
            valor = TextoVisible(campo);
        if (campo->DataType() == TFieldType::ftMemo)
            peticion.ListaCamposMemo << campo->FieldName() + QStringLiteral("ÿ") +
                                            QString(campo->AsString()).replace(CRLF, QStringLiteral("·"));
        peticion.Filas.append({campo->FieldName(), valor});
    }
    TDialogosGenericos::VisorCampos(peticion);
}

void VisualizarCamposUsuarioRegistro(TDataSet *Tabla)
{
    if (!Tabla || !Tabla->Active() || DeModuloDatos(Tabla))
        return;
    const QString tabla = TModuloDatos::NombreTablaDataSet(Tabla);
    if (tabla.isEmpty())
        return;
    const QString fisica = TModuloDatos::NombreTablaReal(tabla);
    if (const auto *form = dynamic_cast<const TForm *>(Tabla->Owner());
        form &&
        ((form->Name() == u"fCCOMRECE" && fisica == TModuloDatos::NombreTablaReal(QStringLiteral("LPEDIDOC"))) ||
         (form->Name() == u"fFACTALBA" && fisica == TModuloDatos::NombreTablaReal(QStringLiteral("LPEDIDO")))))
        return;
    const auto fila = TablaEnFilaDe(Tabla, ConexionDeDataSet(Tabla), tabla);
    if (!fila)
        return;
    TPeticionVisorCampos peticion;
    peticion.Modo = QStringLiteral("VisorCamposUsuario");
    for (const auto &[nombre, tipo] : CamposUsuarioDe(tabla)) {
        if (ModuloDatos && ModuloDatos->EsCampoNoVisibleUsuarioActual(nombre))
            continue;
        const TField *campo = fila->FindField(nombre);
        if (!campo)
            continue;
        QString valor;
        if (tipo == u"Fecha" && nombre.contains(QLatin1String("hora"), Qt::CaseInsensitive))
            valor = campo->IsNull() ? QString() : TimeToStr(TDateTime::FromQDateTime(campo->AsDateTime()));
        else if (tipo == u"Numerico")
            valor = DisplayFloat(ReasignaPlantilla(nombre), campo->AsFloat());
        else
            valor = campo->AsString();
        peticion.Filas.append({nombre, valor});
    }
    if (peticion.Filas.isEmpty() || !TDialogosGenericos::VisorCampos(peticion))
        return;
    try {
        fila->Edit();
        for (const TPeticionVisorCampos::TFila &dato : std::as_const(peticion.Filas)) {
            TField *campo = fila->FieldByName(dato.Campo);
            QString valor = dato.Valor;
            if (campo->DataType() == TFieldType::ftFloat || campo->DataType() == TFieldType::ftBCD)
                valor.remove(FormatSettings().ThousandSeparator);
            try {
                campo->SetAsString(valor);
            } catch (const std::exception &) {
                MensajeAviso(QStringLiteral("¡El valor ") + AbreviarTexto(dato.Campo, 1) + QStringLiteral(" = ") +
                             dato.Valor + QStringLiteral(" es incorrecto!"));
            }
        }
        fila->Post();
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral(
            "¡Imposible modificar el registro. Es posible que esté siendo modificado por otro usuario.!"));
        try {
            fila->Cancel();
        } catch (const std::exception &) {
        }
    }
}

void VisualizarHistorialRegistroAccesos(TDataSet *Tabla)
{
    if (!Tabla || !ParametrosAplicacion.RegistroAccesosActivado || DeModuloDatos(Tabla) || !ModuloDatos)
        return;
    QString lineas;
    QString tabla, k1;
    {
        TCursorGuard reloj;
        tabla = NombreTablaOriginal(TModuloDatos::NombreTablaDataSet(Tabla));
        k1 = ModuloDatos->PosicionActual(Tabla).replace(QLatin1Char(';'), QLatin1Char('|'));
        const QString k2 = k1.chopped(k1.isEmpty() ? 0 : 1);
        TQVNQuery consulta(nullptr);
        consulta.SetSQL(QStringLiteral("SELECT dbo.fnZembro_GetToken(0, CodigoUsuario, '|') AS CodigoUsuario, Fecha, "
                                       "Accion, Datos FROM REGACCES WHERE NombreTabla = :Tabla "
                                       "AND ((ClaveTabla = :K1) OR (ClaveTabla = :K2)) ORDER BY Fecha DESC"));
        consulta.Parameters().ParamByName(QStringLiteral("Tabla"))->SetValue(tabla);
        consulta.Parameters().ParamByName(QStringLiteral("K1"))->SetValue(k1);
        consulta.Parameters().ParamByName(QStringLiteral("K2"))->SetValue(k2);
        if (!EjecutarQuery(consulta, QStringLiteral("Open")))
            return;
        for (; !consulta.Eof(); consulta.Next())
            lineas += consulta.Fields(0)->AsString() + QLatin1Char('|') + consulta.Fields(1)->AsString() +
                      QLatin1Char('|') + consulta.Fields(2)->AsString() + QLatin1Char('|') +
                      consulta.Fields(3)
                          ->AsString()
                          .replace(CRLF, QStringLiteral(" "))
                          .replace(QLatin1Char('|'), QStringLiteral("·")) +
                      CRLF;
    }
    TDialogosGenericos::MantenimientoLista(
        QStringLiteral("Titulo=Historial de Accesos al Registro: ") + tabla + QStringLiteral(" - ") + k1 + CRLF +
            QStringLiteral("Formato=0,0,430,0;") + CRLF + QStringLiteral("NumeroCampos=4") + CRLF +
            QStringLiteral("Modo=Consulta,Sin Seleccion") + CRLF +
            QStringLiteral("DefinicionCampos=CodigoUsuario,ftString,20;Fecha,ftString,20;Accion,ftString,20;Datos,"
                           "ftMemo,10") +
            CRLF + QStringLiteral("Modo=Consulta"),
        lineas);
}

void VisualizarResponsabilidadDocumental(TDataSet *Tabla)
{
    auto *tabla = dynamic_cast<TQVNTable *>(Tabla);
    if (!tabla || !ParametrosAplicacion.ResponsabilidadDocumentalActivada || !ModuloDatos)
        return;
    const TFormClass clase = ClaseFormRegistrada(QStringLiteral("fGENERESP"));
    if (!clase ||
        !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("CONFRESP"), NombreTablaOriginal(tabla->TableName())))
        return;
    NombreTablaResponsabilidad = tabla->TableName();
    ClaveRegistroResponsabilidad = TModuloDatos::ClaveDocumento(tabla);
    std::unique_ptr<TForm> form(clase(nullptr));
    if (form && form->HasProperty(QStringLiteral("MostrarResponsabilidadDocumental")) &&
        form->ReadProperty(QStringLiteral("MostrarResponsabilidadDocumental")).toBool())
        form->ShowModal();
}

} // namespace qvn
