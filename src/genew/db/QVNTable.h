// The indexed table component: a navigational, keyed view of one database
// table that never loads it whole. It holds one block of rows read by a
// generated SELECT TOP ordered by the current index key, and replaces the
// block when the cursor moves past either end, when it searches by key, or
// when a range or filter changes. BOF and EOF speak of the table, not of the
// loaded block. Its navigation and editing members hide the dataset's ones;
// code holding it as a plain TDataSet moves inside the loaded block only.
#pragma once

#include <genew/data/NombreTabla.h>
#include <platform/data/ADOQuery.h>

#include <QStringList>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace qvn {

namespace sql {
class Connection;
}
class TQVNDatabase;
class TQVNDataSource;
class IQVNGridTabla;

class TQVNTable : public TADOQuery
{
    QVN_PUBLISHED
public:
    explicit TQVNTable(TComponent *AOwner = nullptr);
    ~TQVNTable() override;

    // Uses of a table that only the form and report layers can see (lookup
    // combo boxes and list boxes, report bands); those layers install them.
    struct TUsosExternos
    {
        std::function<bool(const TQVNTable &)> EnBusquedas;
        std::function<bool(const TQVNTable &)> EnInforme;
    };
    static TUsosExternos &UsosExternos();

    // Opening
    bool Active() const { return fActive; }
    void SetActive(bool Value);
    void Open();
    void Close();

    const QString &DatabaseName() const { return fDatabaseName; }
    void SetDatabaseName(const QString &Value);
    TQVNDatabase *Database() const { return database_; }
    const QString &ConnectionString() const { return connectionString_; }
    const QString &TableName() const { return fTableName; }
    void SetTableName(const QString &Value);
    // TableName resolved once, when it is set: database, owner, table and kind.
    const TNombreTabla &NombreTabla() const { return fNombreTabla; }
    const QString &IndexName() const { return fIndexName; }
    void SetIndexName(const QString &Value);
    const QString &IndexFieldNames() const { return fIndexFieldNames; }
    void SetIndexFieldNames(const QString &Value);
    const QString &DescendingFields() const { return fDescendingFields; }
    void SetDescendingFields(const QString &Value);
    TQVNDataSource *MasterSource() const { return fMasterSource; }
    void SetMasterSource(TQVNDataSource *Value);
    const QString &MasterFields() const { return fMasterFields; }
    void SetMasterFields(const QString &Value) { fMasterFields = Value; }
    bool ReadOnly() const { return fReadOnly; }
    void SetReadOnly(bool Value);
    bool Exclusive() const { return fExclusive; }
    void SetExclusive(bool Value) { fExclusive = Value; }
    int IndexFieldCount() const { return int(NombresCamposIndice.size()); }
    const QStringList &CamposIndice() const { return NombresCamposIndice; }
    const QStringList &TiposIndice() const { return TiposCamposIndice; }
    const QStringList &IndicesTabla() const { return ListaCamposIndices; }
    bool IndiceUnico() const { return EsIndiceUnico; }

    // Filters: SQL conditions applied while Filtered, and a row condition.
    const QString &Filter() const { return fFilter; }
    void SetFilter(const QString &Value) override;
    void SetFiltered(bool Value) override;
    const QString &FiltroWHERE() const { return fFiltroWHERE; }
    void SetFiltroWHERE(const QString &Value);
    const QString &FiltroUsuario() const { return fFiltroUsuario; }
    void SetFiltroUsuario(const QString &Value);
    const QString &FiltroCalculado() const { return fFiltroCalculado; }
    void SetFiltroCalculado(const QString &Value);
    const TFilterRecordEvent &OnFilterRecord() const { return FExtOnFilterRecord; }
    void SetOnFilterRecord(TFilterRecordEvent Value);
    // The form's own handlers, called after the component's.
    void SetOnNewRecord(TDataSetNotifyEvent Value) { FOldOnNewRecord = std::move(Value); }
    void SetAfterDelete(TDataSetNotifyEvent Value) { FOldAfterDelete = std::move(Value); }

    // Table-level ends.
    bool Bof() const;
    bool Eof() const;
    void SetBof(bool Value) { fBOF = Value; }
    void SetEof(bool Value) { fEOF = Value; }

    // Navigation
    void First();
    void Last();
    void Next();
    void Prior();
    void Refresh();
    // Refresh for a caller that knows its detail tables hold their rows as
    // written: a detail browsing the range of the row keeps what it read.
    void RefrescarSinDetalles();

    // Key search, ranges and filters
    bool FindKey(const QVariantList &valores);
    void FindNearest(const QVariantList &valores);
    bool Locate(const QString &KeyFields, const QVariant &KeyValues, TLocateOptions Options = {});
    void SetRange(const QVariantList &inicio, const QVariantList &fin);
    // The condition SetRange would apply for those limits (Rango once applied).
    QString CondicionRango(const QVariantList &inicio, const QVariantList &fin);
    void CancelRange();
    QString CalculaRangoFiltro() const;
    const QString &Rango() const { return Range; }

    // Editing
    // With the row lock on, Edit takes the engine's named lock of database,
    // table and primary key, so no other workstation edits the row at the
    // same time; it is freed when the row is posted, cancelled or the table
    // closed or freed, and with the session. While another holds it, Edit
    // raises the engine's Locked error after the busy wait, the row as read.
    bool BloqueoRegistro() const { return bloqueoRegistro_; }
    void SetBloqueoRegistro(bool Value) { bloqueoRegistro_ = Value; }
    void Edit();
    void Cancel();
    void Append();
    void Post();
    void Delete();
    // Called once when the running Delete ends: true after the row's DELETE,
    // false when it failed or a handler cancelled it. A BeforeDelete handler
    // sets it to finish work that must stand or fall with the deletion.
    void SetAlTerminarEliminacion(std::function<void(bool Eliminado)> Fin) { alTerminarEliminacion_ = std::move(Fin); }
    void EmptyTable();
    void DeleteTable();
    QByteArray GetBookmark() const;
    void GotoBookmark(const QByteArray &marca);
    void FreeBookmark(const QByteArray &) {}
    QString BookMark() const;
    void SetBookMark(const QString &Value);

    // Block statements
    QString ConstruirSQLBloque(const QString &modo, const QStringList &valores = {}, const QString &tamano = {});
    void CopiarBloque(TADOQuery &consulta);
    // The current row's key values, one line each (a value's own line breaks escaped).
    QString TextoValoresClave() const;
    QVariantList ValoresClaveActuales() const;
    const QString &NumRegistrosBloque() const { return fNumRegistrosBloque; }

    QString NumRegistrosBloqueInicial = QStringLiteral("50");
    bool Mostrar100Percent = false;
    bool Mostrar0Percent = false;
    bool AplicandoMasterDetail = false;
    bool Eliminando() const { return eliminando_; }
    TQVNDataSource *MyDataSource() const { return myDataSource_; }
    void SetMyDataSource(TQVNDataSource *Value) { myDataSource_ = Value; }
    IQVNGridTabla *GridDeLaTabla() const;
    TADOQuery &ADOQueryAux() { return *aux_; }

protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;

private:
    class TControlesGrid;

    void Enlazar(TQVNDatabase *conexion, const QString &cadena);
    void ConectarConsulta(TADOQuery &consulta);
    void DescubrirIndices();
    void CargarClaveIndice(const QString &nombre);
    void TiposCamposClave();
    void CalcularIndiceUnico(const QString &nombre, const QStringList &columnas);
    void AsegurarClave();
    void VaciarSQL();
    void ReemplazarPorPrimerBloque();
    void AbrirAux(const QString &sql);
    bool LecturaCompleta(const QString &modo) const;
    bool UsadaEnBusquedas() const;
    bool UsadaEnInforme() const;
    bool GridMultiseleccion() const;
    bool GridMostrado() const;
    int FilasVisibles() const;
    QString Literal(int posicion, const QString &valor) const;
    QString Ordenacion(const QString &dir) const;
    bool EsDescendente(int posicion) const;
    QString Operador(int posicion, const QString &op) const;
    QString ListaColumnas() const;
    QString CondicionClaveSiguiente(const QStringList &valores, const QString &op) const;
    QString CondicionDesdeClave(const QStringList &valores) const;
    QString CondicionLimiteRango(const QVariantList &valores, const QString &op) const;
    QString CondicionCampo(const QString &nombre, const QVariant &valor) const;
    bool Sondeo(const QString &modo);
    bool NoHayAnterior() { return Sondeo(QStringLiteral("prior")); }
    bool NoHaySiguiente() { return Sondeo(QStringLiteral("next")); }
    bool EnBloque(const QString &modo);
    bool EnPrimerBloque() { return EnBloque(QStringLiteral("first")); }
    bool EnUltimoBloque() { return EnBloque(QStringLiteral("last")); }
    void PasoBloqueSiguiente();
    void PasoBloqueAnterior();
    void GrabarSiEditando();
    void GuardarPropiedadesCampos();
    void RestaurarPropiedadesCampos();
    // Leidos: HeldValues as the fields stand now.
    void AsignarVaciosTipados(const QVariantList &Leidos);
    // The current row's key fields (null: missing) with the values they hold; their texts made when needed.
    using TClaveFila = std::vector<std::pair<const TField *, QVariant>>;
    TClaveFila ClaveActual() const;
    static QVariantList TextosClave(const TClaveFila &Clave);
    void ReintentarPost(const std::exception_ptr &primerError, const QVariantList &clave, const QVariantList &nuevos);
    void FiltrarRegistro(TDataSet *DataSet, bool &Accept);
    bool EvaluarFiltroCalculado() const;
    void NuevoRegistro(TDataSet *DataSet);
    void DespuesDeEliminar(TDataSet *DataSet);
    void ReabrirSiFiltrada();
    void Releer(bool Detalles);
    // Releer's reading, its errors raised.
    void ReleerBloque(bool Detalles);
    void TomarBloqueo();
    void LiberarBloqueo();

    bool fActive = false;
    QString fDatabaseName, fTableName, fIndexName, fIndexFieldNames, fDescendingFields, fMasterFields;
    TNombreTabla fNombreTabla;
    TQVNDataSource *fMasterSource = nullptr;
    bool fReadOnly = false;
    bool fExclusive = false;
    QString fFilter, fFiltroWHERE, fFiltroUsuario, fFiltroCalculado;
    bool fFiltered = false;
    TFilterRecordEvent FExtOnFilterRecord;
    TDataSetNotifyEvent FOldOnNewRecord, FOldAfterDelete;
    mutable bool fBOF = true;
    mutable bool fEOF = true;

    QStringList NombresCamposIndice, TiposCamposIndice, ListaCamposIndices, PropiedadesTFields;
    bool EsIndiceUnico = false;
    QString Range;
    QString fNumRegistrosBloque;
    QString sqlBloque_; // the statement of the loaded block, re-run by Refresh
    bool SegundoIntentoFindKey = false;
    bool eliminando_ = false;
    std::function<void(bool)> alTerminarEliminacion_;
    TQVNDataSource *myDataSource_ = nullptr;
    TQVNDatabase *database_ = nullptr;
    QString connectionString_;
    std::unique_ptr<TADOQuery> aux_;
    bool bloqueoRegistro_ = false;
    QString bloqueo_; // the lock the row in edit holds
    std::weak_ptr<sql::Connection> conexionBloqueo_;
};

} // namespace qvn
