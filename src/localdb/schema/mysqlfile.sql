/* The schema of a new local database: domains, tables with their primary keys, */
/* then the foreign keys. Every statement ends with a semicolon. */

/* Domain: dm_addr */
CREATE DOMAIN dm_addr AS VARCHAR(250);

/* Domain: dm_bigint */
CREATE DOMAIN dm_bigint AS BIGINT;

/* Domain: dm_amount */
CREATE DOMAIN dm_amount AS DECIMAL(16,4);

/* Domain: dm_bank_account */
CREATE DOMAIN dm_bank_account AS VARCHAR(20);

/* Domain: dm_barcode */
CREATE DOMAIN dm_barcode AS VARCHAR(50);

/* Domain: dm_bill_no */
CREATE DOMAIN dm_bill_no AS VARCHAR(25);

/* Domain: dm_biz_type */
CREATE DOMAIN dm_biz_type AS VARCHAR(20);

/* Domain: dm_bizday */
CREATE DOMAIN dm_bizday AS VARCHAR(8);

/* Domain: dm_bool */
CREATE DOMAIN dm_bool AS SMALLINT;

/* Domain: dm_cert */
CREATE DOMAIN dm_cert AS BLOB;

/* Domain: dm_code */
CREATE DOMAIN dm_code AS VARCHAR(20);

/* Domain: dm_content */
CREATE DOMAIN dm_content AS BLOB;

/* Domain: dm_count */
CREATE DOMAIN dm_count AS INTEGER;

/* Domain: dm_date */
CREATE DOMAIN dm_date AS DATE;

/* Domain: dm_datetime */
CREATE DOMAIN dm_datetime AS TIMESTAMP;

/* Domain: dm_dayofmonth */
CREATE DOMAIN dm_dayofmonth AS SMALLINT;

/* Domain: dm_discount */
CREATE DOMAIN dm_discount AS FLOAT;

/* Domain: dm_email */
CREATE DOMAIN dm_email AS VARCHAR(100);

/* Domain: dm_fid */
CREATE DOMAIN dm_fid AS VARCHAR(20);

/* Domain: dm_filename */
CREATE DOMAIN dm_filename AS VARCHAR(200);

/* Domain: dm_flow_code */
CREATE DOMAIN dm_flow_code AS VARCHAR(18);

/* Domain: dm_guid */
CREATE DOMAIN dm_guid AS VARCHAR(64);

/* Domain: dm_image */
CREATE DOMAIN dm_image AS BLOB;

/* Domain: dm_int_amount */
CREATE DOMAIN dm_int_amount AS INTEGER;

/* Domain: dm_level */
CREATE DOMAIN dm_level AS SMALLINT;

/* Domain: dm_memo */
CREATE DOMAIN dm_memo AS VARCHAR(250);

/* Domain: dm_money */
CREATE DOMAIN dm_money AS NUMERIC(16,4);

/* Domain: dm_month */
CREATE DOMAIN dm_month AS SMALLINT;

/* Domain: dm_name */
CREATE DOMAIN dm_name AS VARCHAR(50);

/* Domain: dm_num */
CREATE DOMAIN dm_num AS INTEGER;

/* Domain: dm_password */
CREATE DOMAIN dm_password AS VARCHAR(50);

/* Domain: dm_phone */
CREATE DOMAIN dm_phone AS VARCHAR(20);

/* Domain: dm_phsical_num */
CREATE DOMAIN dm_phsical_num AS VARCHAR(25);

/* Domain: dm_postcode */
CREATE DOMAIN dm_postcode AS VARCHAR(10);

/* Domain: dm_price */
CREATE DOMAIN dm_price AS NUMERIC(16,4);

/* Domain: dm_printed_num */
CREATE DOMAIN dm_printed_num AS VARCHAR(25);

/* Domain: dm_ref_num */
CREATE DOMAIN dm_ref_num AS VARCHAR(20);

/* Domain: dm_refbill */
CREATE DOMAIN dm_refbill AS VARCHAR(25);

/* Domain: dm_site */
CREATE DOMAIN dm_site AS VARCHAR(100);

/* Domain: dm_spec */
CREATE DOMAIN dm_spec AS VARCHAR(50);

/* Domain: dm_statecode */
CREATE DOMAIN dm_statecode AS INTEGER;

/* Domain: dm_statename */
CREATE DOMAIN dm_statename AS VARCHAR(200);

/* Domain: dm_taxrate */
CREATE DOMAIN dm_taxrate AS FLOAT;

/* Domain: dm_terminal */
CREATE DOMAIN dm_terminal AS VARCHAR(225);

/* Domain: dm_text */
CREATE DOMAIN dm_text AS BLOB;

/* Domain: dm_type(int) */
CREATE DOMAIN "dm_type(int)" AS SMALLINT;

/* Domain: dm_type_int */
CREATE DOMAIN dm_type_int AS INTEGER;

/* Domain: dm_uuid */
CREATE DOMAIN dm_uuid AS VARCHAR(32);

/* Domain: dm_year */
CREATE DOMAIN dm_year AS SMALLINT;

/* Table: account_bank */
CREATE TABLE account_bank (
    account_bank_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    account_bank_name dm_name NOT NULL,
    account_bank_balance dm_money NOT NULL,
    account_bank_cash_flag dm_bool NOT NULL,
    account_bank_no dm_code,
    account_bank_branch_num dm_num,
    CONSTRAINT PK_ACCOUNT_BANK PRIMARY KEY (account_bank_num)
);

/* Table: account_move */
CREATE TABLE account_move (
    account_move_num dm_num NOT NULL,
    in_account_bank_num dm_num,
    system_book_code dm_code,
    branch_num dm_num,
    out_account_bank_num dm_num,
    account_move_date dm_datetime NOT NULL,
    account_move_money dm_money NOT NULL,
    account_move_bill_no dm_bill_no NOT NULL,
    account_move_operator dm_name NOT NULL,
    account_move_memo dm_memo,
    account_move_sync_flag dm_bool,
    account_move_creator dm_name,
    CONSTRAINT PK_ACCOUNT_MOVE PRIMARY KEY (account_move_num)
);

/* Table: adjustment_order */
CREATE TABLE adjustment_order (
    adjustment_order_fid dm_flow_code NOT NULL,
    system_book_code dm_code NOT NULL,
    storehouse_num dm_num,
    adjustment_order_date dm_date NOT NULL,
    adjustment_order_cause dm_memo NOT NULL,
    adjustment_order_operator dm_name NOT NULL,
    adjustment_order_direction dm_biz_type NOT NULL,
    adjustment_order_memo dm_memo,
    adjustment_order_state_code dm_statecode NOT NULL,
    adjustment_order_state_name dm_statename NOT NULL,
    adjustment_order_creator dm_name,
    adjustment_order_auditor dm_name,
    adjustment_order_transfer_flag dm_bool NOT NULL,
    CONSTRAINT PK_ADJUSTMENT_ORDER PRIMARY KEY (adjustment_order_fid)
);

/* Table: adjustment_order_detail */
CREATE TABLE adjustment_order_detail (
    adjustment_order_fid dm_flow_code NOT NULL,
    adjustment_order_detail_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    adjustment_orde dm_name NOT NULL,
    adjustment_ord2 dm_name,
    adjustment_ord3 dm_name NOT NULL,
    adjustment_order_detail_qty dm_amount NOT NULL,
    adjustment_order_detail_price dm_price NOT NULL,
    adjustment_ord4 dm_money NOT NULL,
    adjustment_ord5 dm_discount NOT NULL,
    adjustment_order_detail_memo dm_memo,
    adjustment_ord6 dm_num,
    adjustment_ord7 dm_date,
    adjustment_ord8 dm_code,
    adjustment_ord9 dm_amount,
    adjustment_or10 dm_name,
    CONSTRAINT PK_ADJUSTMENT_ORDER_DETAIL PRIMARY KEY (adjustment_order_fid, adjustment_order_detail_num)
);

/* Table: allocation_order */
CREATE TABLE allocation_order (
    allocation_order_fid dm_flow_code NOT NULL,
    system_book_code dm_code NOT NULL,
    in_storehouse_num dm_num,
    out_storehouse_num dm_num,
    allocation_order_date dm_date NOT NULL,
    allocation_order_operator dm_name NOT NULL,
    allocation_order_in_memo dm_memo,
    allocation_order_out_memo dm_memo,
    allocation_order_state_code dm_statecode NOT NULL,
    allocation_order_state_name dm_statename NOT NULL,
    allocation_order_creator dm_name,
    allocation_order_auditor dm_name,
    allocation_order_transfer_flag dm_bool NOT NULL,
    CONSTRAINT PK_ALLOCATION_ORDER PRIMARY KEY (allocation_order_fid)
);

/* Table: allocation_order_detail */
CREATE TABLE allocation_order_detail (
    allocation_order_fid dm_flow_code NOT NULL,
    allocation_order_detail_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    allocation_orde dm_name NOT NULL,
    allocation_ord2 dm_name,
    allocation_ord3 dm_name NOT NULL,
    allocation_order_detail_qty dm_amount NOT NULL,
    allocation_order_detail_price dm_price NOT NULL,
    allocation_ord4 dm_money NOT NULL,
    allocation_ord5 dm_discount NOT NULL,
    allocation_order_detail_memo dm_memo,
    allocation_ord6 dm_num,
    allocation_ord7 dm_date,
    allocation_ord8 dm_code,
    allocation_ord9 dm_amount,
    allocation_or10 dm_name,
    CONSTRAINT PK_ALLOCATION_ORDER_DETAIL PRIMARY KEY (allocation_order_fid, allocation_order_detail_num)
);

/* Table: app_user */
CREATE TABLE app_user (
    app_user_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    app_user_code dm_code NOT NULL,
    app_user_name dm_name NOT NULL,
    app_user_password dm_password NOT NULL,
    app_user_cert dm_cert,
    app_user_state_code dm_statecode NOT NULL,
    app_user_state_name dm_statename NOT NULL,
    app_user_del_tag dm_bool DEFAULT 0,
    CONSTRAINT PK_APP_USER PRIMARY KEY (app_user_num)
);

/* Table: assemble_split */
CREATE TABLE assemble_split (
    assemble_split_fid dm_flow_code NOT NULL,
    item_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    storehouse_num dm_num,
    assemble_split_type dm_name NOT NULL,
    assemble_split_date dm_date NOT NULL,
    assemble_split_amount dm_amount NOT NULL,
    assemble_split_price dm_price NOT NULL,
    assemble_split_memo dm_memo,
    assemble_split_createor dm_name,
    assemble_split_auditor dm_name,
    assemble_split_state_code dm_statecode NOT NULL,
    assemble_split_state_name dm_statename NOT NULL,
    assemble_split_transfer_flag dm_bool NOT NULL,
    assemble_split_producing_date dm_date,
    assemble_split_lot_number dm_code,
    assemble_split_assist_amount dm_amount,
    CONSTRAINT PK_ASSEMBLE_SPLIT PRIMARY KEY (assemble_split_fid)
);

/* Table: assemble_split_detail */
CREATE TABLE assemble_split_detail (
    assemble_split_fid dm_flow_code NOT NULL,
    assemble_split_detail_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    assemble_split_detail_item_code dm_code,
    assemble_split_detail_item_name dm_name NOT NULL,
    assemble_split_detail_item_unit dm_name,
    assemble_split_ dm_amount NOT NULL,
    assemble_split2 dm_price NOT NULL,
    assemble_split3 dm_money NOT NULL,
    assemble_split_detail_memo dm_memo,
    assemble_split4 dm_num,
    assemble_split5 dm_date,
    assemble_split6 dm_code,
    assemble_split7 dm_amount,
    assemble_split8 dm_name,
    CONSTRAINT PK_ASSEMBLE_SPLIT_DETAIL PRIMARY KEY (assemble_split_fid, assemble_split_detail_num)
);

/* Table: book_resource */
CREATE TABLE book_resource (
    system_book_code dm_code NOT NULL,
    book_resource_name dm_name NOT NULL,
    book_resource_param dm_content NOT NULL,
    CONSTRAINT PK_BOOK_RESOURCE PRIMARY KEY (system_book_code, book_resource_name)
);

/* Table: branch */
CREATE TABLE branch (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    branch_region_num dm_num,
    branch_code dm_code NOT NULL,
    branch_name dm_name NOT NULL,
    branch_actived dm_bool NOT NULL,
    branch_postcode dm_postcode,
    branch_addr dm_addr,
    branch_fax dm_phone,
    branch_phone dm_phone,
    branch_rdc dm_bool NOT NULL,
    branch_type dm_name,
    branch_matrix_price_actived dm_bool,
    branch_synch_id dm_guid,
    CONSTRAINT PK_BRANCH PRIMARY KEY (system_book_code, branch_num)
);

/* Table: branch_abbr */
CREATE TABLE branch_abbr (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    CONSTRAINT PK_BRANCH_ABBR PRIMARY KEY (system_book_code, branch_num)
);

/* Table: branch_group */
CREATE TABLE branch_group (
    branch_group_id dm_guid NOT NULL,
    branch_num dm_num,
    system_book_code dm_code NOT NULL,
    detail_branch_num dm_num NOT NULL,
    branch_group_type dm_biz_type,
    CONSTRAINT PK_BRANCH_GROUP PRIMARY KEY (branch_group_id)
);

/* Table: branch_region */
CREATE TABLE branch_region (
    branch_region_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_region_code dm_code NOT NULL,
    branch_region_name dm_name NOT NULL,
    CONSTRAINT PK_BRANCH_REGION PRIMARY KEY (branch_region_num)
);

/* Table: branch_resource */
CREATE TABLE branch_resource (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    branch_resource_name dm_name NOT NULL,
    branch_resource_param dm_content NOT NULL,
    CONSTRAINT PK_BRANCH_RESOURCE PRIMARY KEY (system_book_code, branch_num, branch_resource_name)
);

/* Table: branch_storehouse */
CREATE TABLE branch_storehouse (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    storehouse_num dm_num NOT NULL,
    CONSTRAINT PK_BRANCH_STOREHOUSE PRIMARY KEY (system_book_code, branch_num, storehouse_num)
);

/* Table: branch_user */
CREATE TABLE branch_user (
    app_user_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    CONSTRAINT PK_BRANCH_USER PRIMARY KEY (app_user_num, system_book_code, branch_num)
);

/* Table: card_balance */
CREATE TABLE card_balance (
    card_user_num dm_num NOT NULL,
    card_balance_total_deposit dm_money NOT NULL,
    card_balance_total_consume dm_money NOT NULL,
    card_balance_money dm_money NOT NULL,
    CONSTRAINT PK_CARD_BALANCE PRIMARY KEY (card_user_num)
);

/* Table: card_consume */
CREATE TABLE card_consume (
    consume_fid dm_bill_no NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    shift_table_num dm_num NOT NULL,
    shift_table_bizday dm_bizday NOT NULL,
    consume_cust_num dm_num NOT NULL,
    consume_card_type dm_num NOT NULL,
    consume_printed_num dm_code NOT NULL,
    consume_category dm_num NOT NULL,
    consume_type dm_name,
    consume_balance dm_money NOT NULL,
    consume_total_money dm_money NOT NULL,
    consume_point dm_amount NOT NULL,
    consume_physical_num dm_phsical_num NOT NULL,
    consume_discount dm_money NOT NULL,
    consume_round dm_money NOT NULL,
    consume_money dm_money NOT NULL,
    consume_invoice dm_money NOT NULL,
    consume_date dm_datetime NOT NULL,
    consume_operator dm_name NOT NULL,
    consume_bill_num dm_bill_no,
    consume_count dm_count NOT NULL,
    consume_memo dm_memo,
    consume_branch_name dm_name NOT NULL,
    consume_cust_name dm_name NOT NULL,
    consume_balance_detail_num dm_num,
    CONSTRAINT PK_CARD_CONSUME PRIMARY KEY (consume_fid)
);

/* Table: card_deposit */
CREATE TABLE card_deposit (
    deposit_fid dm_bill_no NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    shift_table_num dm_num NOT NULL,
    shift_table_bizday dm_bizday NOT NULL,
    deposit_cust_num dm_num NOT NULL,
    deposit_card_type dm_num NOT NULL,
    deposit_printed_num dm_code NOT NULL,
    deposit_category dm_num,
    deposit_type dm_name NOT NULL,
    deposit_balance dm_money NOT NULL,
    deposit_cash dm_money NOT NULL,
    deposit_money dm_money NOT NULL,
    deposit_point dm_amount NOT NULL,
    deposit_invoice dm_money NOT NULL,
    deposit_date dm_datetime NOT NULL,
    deposit_operator dm_name NOT NULL,
    deposit_count dm_count NOT NULL,
    deposit_payment_type dm_type_int NOT NULL,
    deposit_payment_type_name dm_name NOT NULL,
    deposit_bank_name dm_name,
    deposit_billref dm_bill_no,
    deposit_memo dm_memo,
    deposit_start_date dm_date,
    deposit_deadline dm_date,
    deposit_physical_num dm_phsical_num NOT NULL,
    deposit_cust_name dm_name NOT NULL,
    deposit_branch_name dm_name NOT NULL,
    deposit_balance_detail_num dm_num,
    account_bank_num dm_num,
    CONSTRAINT PK_CARD_DEPOSIT PRIMARY KEY (deposit_fid)
);

/* Table: card_loss */
CREATE TABLE card_loss (
    card_loss_fid dm_bill_no NOT NULL,
    system_book_code dm_code NOT NULL,
    card_user_num dm_num NOT NULL,
    card_loss_operate_time dm_datetime NOT NULL,
    card_loss_operator dm_name NOT NULL,
    card_loss_branch_name dm_name NOT NULL,
    card_loss_printed_num dm_printed_num NOT NULL,
    card_loss_physical_num dm_phsical_num NOT NULL,
    card_loss_cust_name dm_name NOT NULL,
    card_loss_card_type dm_type_int NOT NULL,
    card_loss_operate_name dm_name NOT NULL,
    card_loss_memo dm_memo,
    CONSTRAINT PK_CARD_LOSS PRIMARY KEY (card_loss_fid)
);

/* Table: card_user */
CREATE TABLE card_user (
    card_user_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    card_user_cust_name dm_name,
    card_user_birth dm_date,
    card_user_cust_sex dm_name,
    card_user_id_card_type dm_name,
    card_user_id_card_num dm_code,
    card_user_phone dm_phone,
    card_user_address dm_addr,
    card_user_email dm_email,
    card_user_date dm_date,
    card_user_deadline dm_date,
    card_user_password dm_password,
    card_user_card_type dm_num NOT NULL,
    card_user_storage dm_code,
    card_user_memo dm_memo,
    card_user_tips dm_memo,
    card_user_firm dm_name,
    card_user_physical_num dm_phsical_num NOT NULL,
    card_user_printed_num dm_code NOT NULL,
    card_user_state_code dm_num NOT NULL,
    card_user_state_name dm_name NOT NULL,
    card_user_enroll_shop dm_num,
    card_user_init_time dm_datetime,
    card_user_deposit_count dm_count NOT NULL,
    card_user_consume_count dm_count NOT NULL,
    card_user_invoice_count dm_count,
    card_user_balance_count dm_count NOT NULL,
    card_user_total_cash dm_money NOT NULL,
    card_user_total_invoice dm_money NOT NULL,
    card_user_ref_num dm_fid,
    card_user_ref_type dm_name,
    card_user_locked dm_bool NOT NULL,
    card_user_operator dm_name,
    card_user_flag dm_bool,
    card_user_last_edit_time dm_datetime,
    card_user_uuid dm_guid,
    CONSTRAINT PK_CARD_USER PRIMARY KEY (card_user_num)
);

/* Table: card_user_exception */
CREATE TABLE card_user_exception (
    exception_card_physical_num dm_phsical_num NOT NULL,
    exception_card_printed_num dm_printed_num NOT NULL,
    exception_card_user_num dm_num NOT NULL,
    exception_card_user_name dm_name NOT NULL,
    exception_message dm_memo NOT NULL,
    exception_card_user_locked dm_bool NOT NULL,
    exception_card_user_state_code dm_statecode NOT NULL,
    exception_card_user_state_name dm_statename NOT NULL,
    exception_card_user_book_code dm_code NOT NULL,
    exception_card_user_level dm_type_int NOT NULL,
    CONSTRAINT PK_CARD_USER_EXCEPTION PRIMARY KEY (exception_card_physical_num, exception_card_printed_num, exception_card_user_num)
);

/* Table: card_user_register */
CREATE TABLE card_user_register (
    card_user_register_fid dm_bill_no NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    card_user_register_cust_num dm_num NOT NULL,
    card_user_register_content dm_content NOT NULL,
    card_user_register_date dm_datetime,
    card_user_register_sync_flag dm_bool NOT NULL,
    CONSTRAINT PK_CARD_USER_REGISTER PRIMARY KEY (card_user_register_fid)
);

/* Table: check_order */
CREATE TABLE check_order (
    check_order_fid dm_flow_code NOT NULL,
    storehouse_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    check_order_date dm_date NOT NULL,
    check_order_scope dm_biz_type NOT NULL,
    check_order_item_category dm_memo,
    check_order_memo dm_memo,
    check_order_state_code dm_statecode NOT NULL,
    check_order_state_name dm_statename NOT NULL,
    check_order_creator dm_name,
    check_order_auditor dm_name,
    check_order_transfer_flag dm_bool NOT NULL,
    CONSTRAINT PK_CHECK_ORDER PRIMARY KEY (check_order_fid)
);

/* Table: check_order_detail */
CREATE TABLE check_order_detail (
    check_order_fid dm_flow_code NOT NULL,
    check_order_detail_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    check_order_detail_item_name dm_name NOT NULL,
    check_order_detail_item_unit dm_name NOT NULL,
    check_order_detail_spec dm_name,
    check_order_detail_price dm_price NOT NULL,
    check_order_detail_cost dm_price NOT NULL,
    check_order_detail_pack dm_amount NOT NULL,
    check_order_detail_pack_count dm_amount NOT NULL,
    check_order_detail_qty dm_amount NOT NULL,
    check_order_detail_memo dm_memo,
    check_order_detail_synchronized dm_bool NOT NULL,
    check_order_detail_cause dm_memo,
    check_order_det dm_num,
    check_order_de2 dm_date,
    check_order_detail_lot_number dm_code,
    check_order_detail_stock_amount dm_amount,
    check_order_detail_assist_qty dm_amount,
    check_order_de3 dm_amount,
    check_order_de4 dm_name,
    CONSTRAINT PK_CHECK_ORDER_DETAIL PRIMARY KEY (check_order_fid, check_order_detail_num)
);

/* Table: client_order */
CREATE TABLE client_order (
    order_no dm_bill_no NOT NULL,
    client_fid dm_fid,
    client_order_phone dm_phone NOT NULL,
    client_order_client_name dm_name NOT NULL,
    client_order_date dm_date NOT NULL,
    client_order_paid dm_money NOT NULL,
    client_order_bill_to dm_addr,
    client_order_ship_to dm_addr,
    client_order_memo dm_memo,
    CONSTRAINT PK_CLIENT_ORDER PRIMARY KEY (order_no)
);

/* Table: client_point */
CREATE TABLE client_point (
    client_point_fid dm_bill_no NOT NULL,
    system_book_code dm_code,
    branch_num dm_num,
    card_user_num dm_num NOT NULL,
    client_point_branch_name dm_name NOT NULL,
    client_point_cust_name dm_name NOT NULL,
    client_point_source dm_biz_type,
    client_point_operate_type dm_biz_type,
    client_point_date dm_datetime NOT NULL,
    client_point_balance dm_amount NOT NULL,
    client_point_operator dm_name NOT NULL,
    client_point_ref_bill_no dm_bill_no,
    client_point_memo dm_memo,
    client_point_uuid dm_guid,
    client_point_sync dm_bool,
    client_point_del_flag dm_bool NOT NULL,
    CONSTRAINT PK_CLIENT_POINT PRIMARY KEY (client_point_fid)
);

/* Table: client_settlement */
CREATE TABLE client_settlement (
    client_settlement_no dm_fid NOT NULL,
    client_fid dm_fid,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    client_settleme dm_addr,
    client_settlement_client_name dm_name NOT NULL,
    client_settlement_date dm_date NOT NULL,
    client_settlement_payment_type dm_biz_type NOT NULL,
    client_settlement_memo dm_memo,
    client_settlement_creator dm_name NOT NULL,
    client_settlement_create_time dm_datetime NOT NULL,
    client_settlement_auditor dm_name,
    client_settlement_audit_time dm_datetime,
    client_settlement_state_code dm_statecode NOT NULL,
    client_settlement_state_name dm_statename NOT NULL,
    client_settlement_ref_bill_no dm_refbill,
    client_settlement_account_no dm_name,
    client_settlement_bank_name dm_name,
    client_settlement_total_money dm_money NOT NULL,
    client_settlem2 dm_money,
    account_bank_num dm_num,
    client_settlement_sync_flag dm_bool,
    client_settlement_uuid dm_guid,
    CONSTRAINT PK_CLIENT_SETTLEMENT PRIMARY KEY (client_settlement_no)
);

/* Table: client_settlement_detail */
CREATE TABLE client_settlement_detail (
    client_settlement_no dm_fid NOT NULL,
    client_settlement_detail_num dm_num NOT NULL,
    payment_no dm_bill_no,
    client_settlement_detail_money dm_money NOT NULL,
    client_settleme dm_money NOT NULL,
    client_settlement_detail_memo dm_memo,
    client_settlement_branch_num dm_num,
    CONSTRAINT PK_CLIENT_SETTLEMENT_DETAIL PRIMARY KEY (client_settlement_no, client_settlement_detail_num)
);

/* Table: consume_point */
CREATE TABLE consume_point (
    consume_point_fid dm_bill_no NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    shift_table_num dm_num NOT NULL,
    shift_table_bizday dm_bizday NOT NULL,
    consume_point_cust_num dm_num NOT NULL,
    consume_point_printed_num dm_printed_num NOT NULL,
    consume_point_physical_num dm_guid NOT NULL,
    consume_point_date dm_datetime NOT NULL,
    consume_point_balance dm_amount NOT NULL,
    consume_point_point dm_amount NOT NULL,
    consume_point_operator dm_name NOT NULL,
    consume_point_memo dm_memo,
    consume_point_branch_name dm_name NOT NULL,
    consume_point_cust_name dm_name NOT NULL,
    consume_point_card_type dm_type_int NOT NULL,
    consume_point_ref_bill_no dm_ref_num,
    CONSTRAINT PK_CONSUME_POINT PRIMARY KEY (consume_point_fid)
);

/* Table: daily_log */
CREATE TABLE daily_log (
    daily_log_id dm_guid NOT NULL,
    app_user_num dm_num,
    daily_log_subject dm_name NOT NULL,
    daily_log_content dm_text NOT NULL,
    daily_log_create_time dm_datetime NOT NULL,
    daily_log_sync dm_bool,
    CONSTRAINT PK_DAILY_LOG PRIMARY KEY (daily_log_id)
);

/* Table: employee */
CREATE TABLE employee (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    employee_num dm_num NOT NULL,
    employee_code dm_code NOT NULL,
    employee_name dm_name NOT NULL,
    employee_kind dm_name NOT NULL,
    employee_id_code dm_code,
    employee_linktel dm_phone,
    employee_actived dm_bool NOT NULL,
    employee_memo dm_memo,
    employee_hire_date dm_datetime,
    employee_leave_date dm_datetime,
    employee_basic_money dm_money,
    employee_birth dm_datetime,
    employee_email dm_email,
    employee_address dm_addr,
    employee_postcode dm_postcode,
    employee_del_tag dm_bool NOT NULL,
    CONSTRAINT PK_EMPLOYEE PRIMARY KEY (system_book_code, branch_num, employee_num)
);

/* Table: employee_finger */
CREATE TABLE employee_finger (
    employee_finger_id dm_guid NOT NULL,
    system_book_code dm_code NOT NULL,
    app_user_num dm_num,
    employee_finger_bmp dm_image,
    employee_finger_content dm_text,
    employee_finger_transfer_flag dm_bool NOT NULL,
    CONSTRAINT PK_EMPLOYEE_FINGER PRIMARY KEY (employee_finger_id)
);

/* Table: in_order_detail */
CREATE TABLE in_order_detail (
    in_order_fid dm_flow_code NOT NULL,
    in_order_detail_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    in_order_detail_item_name dm_name NOT NULL,
    in_order_detail_pack dm_amount,
    in_order_detail_pack_count dm_amount NOT NULL,
    in_order_detail_qty dm_amount NOT NULL,
    in_order_detail_assist_qty dm_amount,
    in_order_detail_inventory_qty dm_amount NOT NULL,
    in_order_detail dm_amount,
    in_order_detail_cust_order_qty dm_amount NOT NULL,
    in_order_detail_item_matrix_num dm_num,
    in_order_detail_cost dm_price,
    in_order_detail_subtotal dm_money NOT NULL,
    in_order_detail_item_unit dm_name,
    in_order_detai2 dm_name,
    in_order_detail_memo dm_memo,
    in_order_detail_invalid_date dm_date,
    in_order_detail_price dm_price,
    in_order_detail_sale_subtotal dm_money NOT NULL,
    in_order_detail_tax_rate dm_discount,
    in_order_detail_producing_date dm_date,
    in_order_detail_lot_number dm_code,
    CONSTRAINT PK_IN_ORDER_DETAIL PRIMARY KEY (in_order_fid, in_order_detail_num)
);

/* Table: inner_pre_settlement */
CREATE TABLE inner_pre_settlement (
    pre_settlement_no dm_fid NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    pre_settlement_date dm_datetime NOT NULL,
    pre_settlement_payment_type dm_name NOT NULL,
    pre_settlement_paid dm_money NOT NULL,
    pre_settlement_money dm_money,
    pre_settlement_memo dm_memo,
    pre_settlement_creator dm_name NOT NULL,
    pre_settlement_create_time dm_datetime NOT NULL,
    pre_settlement_auditor dm_name,
    pre_settlement_audit_time dm_datetime,
    pre_settlement_state_code dm_statecode NOT NULL,
    pre_settlement_state_name dm_statename NOT NULL,
    pre_settlement_ref_bill_no dm_refbill,
    pre_settlement_account_no dm_name,
    pre_settlement_bank_name dm_name,
    account_bank_num dm_num,
    CONSTRAINT PK_INNER_PRE_SETTLEMENT PRIMARY KEY (pre_settlement_no)
);

/* Table: inner_pre_settlement_detail */
CREATE TABLE inner_pre_settlement_detail (
    inner_settlement_no dm_fid NOT NULL,
    pre_settlement_no dm_fid NOT NULL,
    pre_settlement_detail_money dm_money NOT NULL,
    CONSTRAINT PK_INNER_PRE_SETTLEMENT_DETAIL PRIMARY KEY (inner_settlement_no, pre_settlement_no)
);

/* Table: inner_settlement */
CREATE TABLE inner_settlement (
    inner_settlement_no dm_fid NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    inner_settlement_date dm_date NOT NULL,
    inner_settlement_payment_type dm_biz_type NOT NULL,
    inner_settlement_memo dm_memo,
    inner_settlement_creator dm_name NOT NULL,
    inner_settlement_create_time dm_datetime NOT NULL,
    inner_settlement_auditor dm_name,
    inner_settlement_audit_time dm_datetime,
    inner_settlement_state_code dm_statecode NOT NULL,
    inner_settlement_state_name dm_statename NOT NULL,
    inner_settlement_ref_bill_no dm_refbill,
    inner_settlement_account_no dm_code,
    inner_settlement_bank_name dm_name,
    inner_settlement_total_money dm_money NOT NULL,
    inner_settlement_total_discount dm_money NOT NULL,
    account_bank_num dm_num,
    CONSTRAINT PK_INNER_SETTLEMENT PRIMARY KEY (inner_settlement_no)
);

/* Table: inner_settlement_detail */
CREATE TABLE inner_settlement_detail (
    inner_settlement_no dm_fid NOT NULL,
    inner_settlement_detail_num dm_num NOT NULL,
    out_order_fid dm_flow_code,
    in_order_fid dm_flow_code,
    inner_settlement_detail_money dm_money,
    inner_settlemen dm_money,
    inner_settlement_detail_memo dm_memo,
    CONSTRAINT PK_INNER_SETTLEMENT_DETAIL PRIMARY KEY (inner_settlement_no, inner_settlement_detail_num)
);

/* Table: inventory */
CREATE TABLE inventory (
    storehouse_num dm_num NOT NULL,
    inventory_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    inventory_amount dm_amount NOT NULL,
    inventory_money dm_money,
    inventory_assist_amount dm_amount,
    CONSTRAINT PK_INVENTORY PRIMARY KEY (storehouse_num, inventory_num)
);

/* Table: inventory_batch_detail */
CREATE TABLE inventory_batch_detail (
    storehouse_num dm_num NOT NULL,
    inventory_num dm_num NOT NULL,
    inventory_batch_detail_pri dm_num NOT NULL,
    item_num dm_num,
    item_matrix_num dm_num,
    inventory_batch_detail_ref_fid dm_fid NOT NULL,
    inventory_batch_detail_biz_type dm_biz_type NOT NULL,
    inventory_batch dm_price NOT NULL,
    inventory_batch_detail_amount dm_amount NOT NULL,
    inventory_batc2 dm_amount NOT NULL,
    inventory_batc3 dm_amount,
    inventory_batc4 dm_amount,
    CONSTRAINT PK_INVENTORY_BATCH_DETAIL PRIMARY KEY (storehouse_num, inventory_num, inventory_batch_detail_pri)
);

/* Table: inventory_ln_detail */
CREATE TABLE inventory_ln_detail (
    storehouse_num dm_num NOT NULL,
    inventory_num dm_num NOT NULL,
    inventory_ln_detail_num dm_num NOT NULL,
    item_num dm_num,
    item_matrix_num dm_num,
    inventory_ln_de dm_date NOT NULL,
    inventory_ln_detail_lot_number dm_code NOT NULL,
    inventory_ln_detail_amount dm_amount NOT NULL,
    inventory_ln_detail_cost_price dm_price NOT NULL,
    inventory_ln_detail_init_amount dm_amount NOT NULL,
    inventory_ln_d2 dm_amount,
    inventory_ln_d3 dm_amount,
    inventory_ln_detail_pri dm_num,
    CONSTRAINT PK_INVENTORY_LN_DETAIL PRIMARY KEY (storehouse_num, inventory_num, inventory_ln_detail_num)
);

/* Table: inventory_matrix */
CREATE TABLE inventory_matrix (
    storehouse_num dm_num NOT NULL,
    inventory_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    item_matrix_num dm_num NOT NULL,
    inventory_matrix_amount dm_amount NOT NULL,
    inventory_matrix_assist_amount dm_amount,
    CONSTRAINT PK_INVENTORY_MATRIX PRIMARY KEY (item_num, storehouse_num, inventory_num, item_matrix_num)
);

/* Table: invoice_change */
CREATE TABLE invoice_change (
    invoice_change_no dm_bill_no NOT NULL,
    order_no dm_bill_no NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    shift_table_num dm_num NOT NULL,
    shift_table_bizday dm_bizday NOT NULL,
    invoice_change_content dm_text NOT NULL,
    invoice_change_date dm_datetime NOT NULL,
    invoice_change_auditor dm_name NOT NULL,
    invoice_change_machine dm_terminal NOT NULL,
    CONSTRAINT PK_INVOICE_CHANGE PRIMARY KEY (invoice_change_no, system_book_code, branch_num, shift_table_num, shift_table_bizday)
);

/* Table: item_matrix */
CREATE TABLE item_matrix (
    item_num dm_num NOT NULL,
    item_matrix_num dm_num NOT NULL,
    item_matrix_barcode dm_barcode,
    item_matrix_code dm_code,
    item_matrix_01 dm_name,
    item_matrix_02 dm_name,
    item_matrix_03 dm_name,
    item_matrix_04 dm_name,
    item_matrix_05 dm_name,
    item_matrix_06 dm_name,
    item_matrix_del_tag dm_bool NOT NULL,
    CONSTRAINT PK_ITEM_MATRIX PRIMARY KEY (item_num, item_matrix_num)
);

/* Table: message_board */
CREATE TABLE message_board (
    message_board_id dm_guid NOT NULL,
    app_user_num dm_num,
    message_board_subject dm_name NOT NULL,
    message_board_content dm_text NOT NULL,
    message_board_create_time dm_datetime NOT NULL,
    message_board_sync dm_bool,
    CONSTRAINT PK_MESSAGE_BOARD PRIMARY KEY (message_board_id)
);

/* Table: message_board_detail */
CREATE TABLE message_board_detail (
    message_board_id dm_guid NOT NULL,
    app_user_num dm_num NOT NULL,
    message_read_time dm_datetime,
    message_category dm_name,
    message_sync dm_bool,
    CONSTRAINT PK_MESSAGE_BOARD_DETAIL PRIMARY KEY (message_board_id, app_user_num)
);

/* Table: object_sync_log */
CREATE TABLE object_sync_log (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    sync_log_item dm_name NOT NULL,
    sync_log_object_id dm_guid NOT NULL,
    sync_log_time dm_datetime NOT NULL,
    CONSTRAINT PK_OBJECT_SYNC_LOG PRIMARY KEY (system_book_code, branch_num, sync_log_item, sync_log_object_id)
);

/* Table: other_inout */
CREATE TABLE other_inout (
    other_inout_bill_no dm_bill_no NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    other_inout_flag dm_bool NOT NULL,
    other_inout_kind dm_name NOT NULL,
    other_inout_department dm_name NOT NULL,
    other_inout_date dm_date NOT NULL,
    other_inout_payment_type dm_name NOT NULL,
    other_inout_money dm_money NOT NULL,
    other_inout_operator dm_name NOT NULL,
    other_inout_ref_bill dm_refbill NOT NULL,
    other_inout_creator dm_name NOT NULL,
    other_inout_create_time dm_datetime NOT NULL,
    other_inout_audit_man dm_name,
    other_inout_audit_time dm_datetime,
    other_inout_state_code dm_statecode,
    other_inout_state_name dm_statename,
    other_inout_memo dm_memo,
    account_bank_num dm_num,
    other_inout_sync_flag dm_bool,
    other_inout_shift_table_num dm_num,
    other_inout_bizday dm_bizday,
    CONSTRAINT PK_OTHER_INOUT PRIMARY KEY (other_inout_bill_no)
);

/* Table: out_order_detail */
CREATE TABLE out_order_detail (
    out_order_fid dm_flow_code NOT NULL,
    out_order_detail_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    out_order_detail_item_name dm_name NOT NULL,
    out_order_detail_pack dm_amount NOT NULL,
    out_order_detail_pack_count dm_amount NOT NULL,
    out_order_detail_qty dm_amount NOT NULL,
    out_order_detail_assist_qty dm_amount,
    out_order_detai dm_amount,
    out_order_detail_inventory_qty dm_amount NOT NULL,
    out_order_detail_cust_order_qty dm_amount NOT NULL,
    out_order_deta2 dm_num,
    out_order_detail_cost dm_price NOT NULL,
    out_order_detail_subtotal dm_money NOT NULL,
    out_order_detail_item_unit dm_name,
    out_order_deta3 dm_name,
    out_order_detail_memo dm_memo,
    out_order_detail_invalid_date dm_date,
    out_order_detail_price dm_price NOT NULL,
    out_order_detail_sale_subtotal dm_money NOT NULL,
    out_order_detail_tax_rate dm_discount,
    out_order_detail_producing_date dm_date,
    out_order_detail_lot_number dm_code,
    CONSTRAINT PK_OUT_ORDER_DETAIL PRIMARY KEY (out_order_fid, out_order_detail_num)
);

/* Table: payment */
CREATE TABLE payment (
    payment_no dm_bill_no NOT NULL,
    client_fid dm_fid,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    shift_table_num dm_num NOT NULL,
    shift_table_bizday dm_bizday NOT NULL,
    order_no dm_bill_no NOT NULL,
    payment_time dm_datetime NOT NULL,
    payment_pay_by dm_name NOT NULL,
    payment_round dm_money NOT NULL,
    payment_receive dm_money NOT NULL,
    payment_money dm_money NOT NULL,
    payment_change dm_money NOT NULL,
    payment_paid dm_money NOT NULL,
    payment_balance dm_money NOT NULL,
    payment_bill_no dm_code,
    payment_memo dm_memo,
    payment_acct_no dm_code,
    payment_auditor dm_name,
    payment_machine dm_terminal NOT NULL,
    payment_cust_num dm_num,
    payment_card_balance dm_money,
    payment_consume_count dm_count,
    payment_flag dm_bool,
    payment_date dm_date,
    payment_lastest_date dm_date,
    account_bank_num dm_num,
    CONSTRAINT PK_PAYMENT PRIMARY KEY (payment_no)
);

/* Table: point_clear_log */
CREATE TABLE point_clear_log (
    clear_log_id dm_guid NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    clear_log_deadline_date dm_datetime NOT NULL,
    clear_log_machine dm_name NOT NULL,
    clear_log_date dm_datetime NOT NULL,
    clear_log_operator dm_name NOT NULL,
    clear_log_memo dm_memo,
    CONSTRAINT PK_POINT_CLEAR_LOG PRIMARY KEY (clear_log_id)
);

/* Table: point_policy */
CREATE TABLE point_policy (
    point_policy_id dm_uuid NOT NULL,
    system_book_code dm_code NOT NULL,
    point_policy_name dm_name NOT NULL,
    point_policy_date_from dm_date NOT NULL,
    point_policy_date_to dm_date NOT NULL,
    point_policy_time_from dm_datetime,
    point_policy_time_to dm_datetime,
    point_policy_mon_actived dm_bool NOT NULL,
    point_policy_tues_actived dm_bool NOT NULL,
    point_policy_wed_actived dm_bool NOT NULL,
    point_policy_thurs_actived dm_bool NOT NULL,
    point_policy_friday_actived dm_bool NOT NULL,
    point_policy_sat_actived dm_bool NOT NULL,
    point_policy_sun_actived dm_bool NOT NULL,
    point_policy_multiple dm_amount,
    point_policy_creator dm_name NOT NULL,
    point_policy_status dm_bool NOT NULL,
    point_policy_all_item dm_bool,
    CONSTRAINT PK_POINT_POLICY PRIMARY KEY (point_policy_id)
);

/* Table: point_policy_detail */
CREATE TABLE point_policy_detail (
    point_policy_id dm_uuid NOT NULL,
    item_num dm_num NOT NULL,
    CONSTRAINT PK_POINT_POLICY_DETAIL PRIMARY KEY (point_policy_id, item_num)
);

/* Table: policy_present */
CREATE TABLE policy_present (
    policy_present_no dm_fid NOT NULL,
    system_book_code dm_code NOT NULL,
    item_num dm_num,
    policy_present_date_from dm_date NOT NULL,
    policy_present_date_to dm_date NOT NULL,
    policy_present_time_from dm_datetime,
    policy_present_time_to dm_datetime,
    policy_present_applied_branch dm_content NOT NULL,
    policy_present_mon_actived dm_bool NOT NULL,
    policy_present_tues_actived dm_bool NOT NULL,
    policy_present_wed_actived dm_bool NOT NULL,
    policy_present_thurs_actived dm_bool NOT NULL,
    policy_present_friday_actived dm_bool NOT NULL,
    policy_present_sat_actived dm_bool NOT NULL,
    policy_present_sun_actived dm_bool NOT NULL,
    policy_present_creator dm_name NOT NULL,
    policy_present_create_time dm_datetime NOT NULL,
    policy_present_auditor dm_name,
    policy_present_audit_time dm_datetime,
    policy_present_state_code dm_statecode NOT NULL,
    policy_present_state_name dm_statename NOT NULL,
    policy_present_memo dm_memo,
    policy_present_sale_amount dm_amount NOT NULL,
    policy_present_cancel_time dm_datetime,
    policy_present_cancel_operator dm_name,
    branch_num dm_num,
    CONSTRAINT PK_POLICY_PRESENT PRIMARY KEY (policy_present_no)
);

/* Table: policy_present_detail */
CREATE TABLE policy_present_detail (
    policy_present_no dm_fid NOT NULL,
    policy_present_detail_num dm_num NOT NULL,
    item_num dm_num,
    present_detail_present_amount dm_amount NOT NULL,
    policy_present_detail_memo dm_memo,
    CONSTRAINT PK_POLICY_PRESENT_DETAIL PRIMARY KEY (policy_present_no, policy_present_detail_num)
);

/* Table: policy_promotion */
CREATE TABLE policy_promotion (
    policy_promotion_no dm_fid NOT NULL,
    system_book_code dm_code NOT NULL,
    policy_promotion_date_from dm_date NOT NULL,
    policy_promotion_date_to dm_date NOT NULL,
    policy_promotion_time_from dm_datetime,
    policy_promotion_time_to dm_datetime,
    policy_promotion_applied_branch dm_content NOT NULL,
    policy_promotion_mon_actived dm_bool NOT NULL,
    policy_promotion_tues_actived dm_bool NOT NULL,
    policy_promotion_wed_actived dm_bool NOT NULL,
    policy_promotion_thurs_actived dm_bool NOT NULL,
    policy_promotion_friday_actived dm_bool NOT NULL,
    policy_promotion_sat_actived dm_bool NOT NULL,
    policy_promotion_sun_actived dm_bool NOT NULL,
    policy_promotion_state_code dm_statecode NOT NULL,
    policy_promotion_state_name dm_statename NOT NULL,
    policy_promotion_create_time dm_datetime NOT NULL,
    policy_promotion_creator dm_name NOT NULL,
    policy_promotion_audit_time dm_datetime,
    policy_promotion_auditor dm_name,
    policy_promotion_memo dm_memo,
    policy_promotion_cancel_time dm_datetime,
    promotion_cancel_operator dm_name,
    branch_num dm_num,
    CONSTRAINT PK_POLICY_PROMOTION PRIMARY KEY (policy_promotion_no)
);

/* Table: policy_promotion_detail */
CREATE TABLE policy_promotion_detail (
    policy_promotion_no dm_fid NOT NULL,
    policy_promotion_detail_num dm_num NOT NULL,
    item_num dm_num,
    policy_detail_std_price dm_price NOT NULL,
    policy_detail_special_price dm_price NOT NULL,
    policy_detail_bill_limit dm_amount NOT NULL,
    policy_detail_policy_limit dm_amount NOT NULL,
    policy_promotion_detail_cost dm_price NOT NULL,
    policy_promotion_detail_memo dm_memo,
    CONSTRAINT PK_POLICY_PROMOTION_DETAIL PRIMARY KEY (policy_promotion_no, policy_promotion_detail_num)
);

/* Table: policy_promotion_money */
CREATE TABLE policy_promotion_money (
    promotion_money_no dm_fid NOT NULL,
    system_book_code dm_code NOT NULL,
    promotion_money_date_from dm_date NOT NULL,
    promotion_money_date_to dm_date NOT NULL,
    promotion_money_time_from dm_datetime,
    promotion_money_time_to dm_datetime,
    promotion_money_bill_money dm_money NOT NULL,
    promotion_money_applied_branch dm_content NOT NULL,
    promotion_money_mon_actived dm_bool NOT NULL,
    promotion_money_tues_actived dm_bool NOT NULL,
    promotion_money_wed_actived dm_bool NOT NULL,
    promotion_money_thurs_actived dm_bool NOT NULL,
    promotion_money_friday_actived dm_bool NOT NULL,
    promotion_money_sat_actived dm_bool NOT NULL,
    promotion_money_sun_actived dm_bool NOT NULL,
    promotion_money_creator dm_name NOT NULL,
    promotion_money_create_time dm_datetime NOT NULL,
    promotion_money_auditor dm_name,
    promotion_money_audit_time dm_datetime,
    promotion_money_state_code dm_statecode NOT NULL,
    promotion_money_state_name dm_statename NOT NULL,
    promotion_money_memo dm_memo,
    promotion_money_cancel_time dm_datetime,
    promotion_money_cancel_operator dm_name,
    branch_num dm_num,
    CONSTRAINT PK_POLICY_PROMOTION_MONEY PRIMARY KEY (promotion_money_no)
);

/* Table: policy_promotion_money_detail */
CREATE TABLE policy_promotion_money_detail (
    promotion_money_no dm_fid NOT NULL,
    promotion_money_detail_num dm_num NOT NULL,
    item_num dm_num,
    money_detail_special_price dm_price NOT NULL,
    money_detail_amount_limit dm_amount NOT NULL,
    promotion_money_detail_memo dm_memo,
    CONSTRAINT PK_POLICY_PROMOTION_MONEY_DETA PRIMARY KEY (promotion_money_no, promotion_money_detail_num)
);

/* Table: policy_promotion_quantity */
CREATE TABLE policy_promotion_quantity (
    promotion_quantity_no dm_fid NOT NULL,
    system_book_code dm_code NOT NULL,
    promotion_quantity_date_from dm_date NOT NULL,
    promotion_quantity_date_to dm_date NOT NULL,
    promotion_quantity_time_from dm_datetime,
    promotion_quantity_time_to dm_datetime,
    quantity_applied_branch dm_content NOT NULL,
    promotion_quantity_mon_actived dm_bool NOT NULL,
    promotion_quantity_tues_actived dm_bool NOT NULL,
    promotion_quantity_wed_actived dm_bool NOT NULL,
    quantity_thurs_actived dm_bool NOT NULL,
    quantity_friday_actived dm_bool NOT NULL,
    promotion_quantity_sat_actived dm_bool NOT NULL,
    promotion_quantity_sun_actived dm_bool NOT NULL,
    promotion_quantity_state_code dm_statecode NOT NULL,
    promotion_quantity_state_name dm_statename NOT NULL,
    promotion_quantity_create_time dm_datetime NOT NULL,
    promotion_quantity_creator dm_name NOT NULL,
    promotion_quantity_audit_time dm_datetime,
    promotion_quantity_auditor dm_name,
    promotion_quantity_memo dm_memo,
    promotion_quantity_cancel_time dm_datetime,
    quantity_cancel_operator dm_name,
    branch_num dm_num,
    CONSTRAINT PK_POLICY_PROMOTION_QUANTITY PRIMARY KEY (promotion_quantity_no)
);

/* Table: pos_client */
CREATE TABLE pos_client (
    client_fid dm_fid NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    client_name dm_name NOT NULL,
    client_code dm_code,
    client_pinyin dm_name NOT NULL,
    client_birth dm_date,
    client_company dm_name,
    client_addr01 dm_addr,
    client_addr02 dm_addr,
    client_zip dm_postcode,
    client_email dm_email,
    client_web_site dm_name,
    client_phone dm_phone NOT NULL,
    client_fax dm_phone,
    client_mobile dm_phone,
    client_type dm_name,
    client_last_purchase dm_datetime,
    client_last_email_date dm_datetime,
    client_last_sms_date dm_datetime,
    client_usual_discount dm_money NOT NULL,
    client_price_level dm_level NOT NULL,
    client_ship_addr dm_addr,
    client_note_info dm_memo,
    client_acct_no dm_code NOT NULL,
    client_credit_limit dm_money NOT NULL,
    client_tax1_exemption dm_bool NOT NULL,
    client_tax2_exemption dm_bool NOT NULL,
    client_flag dm_bool NOT NULL,
    client_picture dm_image,
    client_del_tag dm_bool NOT NULL,
    client_last_edit_time dm_datetime,
    client_settlement_type dm_biz_type,
    client_settle_period dm_count,
    client_settle_day_of_month dm_dayofmonth,
    client_barcode dm_barcode,
    CONSTRAINT PK_POS_CLIENT PRIMARY KEY (client_fid)
);

/* Table: pos_client_register */
CREATE TABLE pos_client_register (
    pos_client_register_fid dm_fid NOT NULL,
    client_fid dm_fid NOT NULL,
    system_book_code dm_code NOT NULL,
    pos_client_register_content dm_content NOT NULL,
    pos_client_register_date dm_datetime NOT NULL,
    pos_client_register_sync_flag dm_bool NOT NULL,
    CONSTRAINT PK_POS_CLIENT_REGISTER PRIMARY KEY (pos_client_register_fid)
);

/* Table: pos_item */
CREATE TABLE pos_item (
    item_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    item_code dm_code NOT NULL,
    item_barcode dm_barcode,
    item_name dm_name NOT NULL,
    item_spec dm_site,
    store_item_pinyin dm_name,
    item_type dm_type_int NOT NULL,
    item_unit dm_name NOT NULL,
    item_department dm_name NOT NULL,
    item_category dm_name,
    item_regular_price dm_price,
    item_level2_price dm_price NOT NULL,
    item_level3_price dm_price NOT NULL,
    item_level4_price dm_price NOT NULL,
    item_note_info dm_memo,
    item_sale_message dm_memo,
    item_invoice_message dm_memo,
    store_item_in_tax dm_taxrate NOT NULL,
    store_item_out_tax dm_taxrate NOT NULL,
    store_item_flag dm_bool NOT NULL,
    store_item_matrix_property dm_content,
    item_pos_change_price_flag dm_bool NOT NULL,
    item_min_price dm_price NOT NULL,
    item_del_tag dm_bool NOT NULL,
    item_point_actived dm_bool,
    item_point_value dm_amount,
    item_brand dm_name,
    item_cost_mode dm_biz_type,
    item_valid_period dm_int_amount,
    item_remind_period dm_int_amount,
    item_stock_cease_flag dm_bool,
    item_sale_cease_flag dm_bool,
    item_purchase_scope dm_biz_type,
    item_cost_price dm_price,
    item_transfer_price dm_price,
    item_category_code dm_code,
    item_place dm_addr,
    item_sequence dm_int_amount,
    item_create_time dm_datetime,
    item_eliminative_flag dm_bool,
    item_weight_flag dm_bool,
    item_store_place dm_name,
    item_assist_unit dm_name,
    item_assist_rate dm_amount,
    item_purchase_unit dm_name,
    item_purchase_rate dm_amount,
    item_inventory_unit dm_name,
    item_inventory_rate dm_amount,
    item_transfer_unit dm_name,
    item_transfer_rate dm_amount,
    item_wholesale_unit dm_name,
    item_wholesale_rate dm_amount,
    item_unit_group dm_name,
    item_wholesale_price dm_price,
    item_level2_wholesale dm_price,
    item_level3_wholesale dm_price,
    item_level4_wholesale dm_price,
    item_barcode_two dm_barcode,
    item_barcode_three dm_barcode,
    item_price_tag_flag dm_bool,
    item_del_time dm_datetime,
    item_last_edit_time dm_datetime,
    item_method dm_biz_type,
    item_gross_rate dm_money,
    item_status dm_num,
    CONSTRAINT PK_POS_ITEM PRIMARY KEY (item_num)
);

/* Table: pos_item_kit */
CREATE TABLE pos_item_kit (
    item_num dm_num NOT NULL,
    kit_item_num dm_num NOT NULL,
    pos_item_kit_amount dm_amount NOT NULL,
    CONSTRAINT PK_POS_ITEM_KIT PRIMARY KEY (item_num, kit_item_num)
);

/* Table: pos_item_log */
CREATE TABLE pos_item_log (
    pos_item_log_fid dm_flow_code NOT NULL,
    item_num dm_num,
    in_storehouse_num dm_num,
    system_book_code dm_code NOT NULL,
    out_storehouse_num dm_num,
    shi_system_book_code dm_code,
    branch_num dm_num,
    shift_table_num dm_num,
    shift_table_bizday dm_bizday,
    pos_item_log_item_code dm_code NOT NULL,
    pos_item_log_item_name dm_name NOT NULL,
    pos_item_log_item_unit dm_name,
    pos_item_log_inout_flag dm_bool NOT NULL,
    pos_item_log_summary dm_name NOT NULL,
    pos_item_log_date dm_date NOT NULL,
    pos_item_log_item_price dm_price NOT NULL,
    pos_item_log_item_balance dm_amount NOT NULL,
    pos_item_log_item_amount dm_amount NOT NULL,
    pos_item_log_operator dm_name NOT NULL,
    pos_item_log_operate_time dm_datetime NOT NULL,
    pos_item_log_memo dm_memo,
    pos_item_log_item_matrix_num dm_num,
    pos_item_log_bill_no dm_code,
    pos_item_log_bill_detail_num dm_num,
    pos_item_log_transfer_flag dm_bool NOT NULL,
    pos_item_log_lot_number dm_code,
    pos_item_log_producing_date dm_date,
    pos_item_log_serial_number dm_code,
    pos_item_log_cost_price dm_price,
    pos_item_log_item_assist_unit dm_name,
    pos_item_log_it dm_amount,
    pos_item_log_item_assist_amount dm_amount,
    CONSTRAINT PK_POS_ITEM_LOG PRIMARY KEY (pos_item_log_fid)
);

/* Table: pos_machine */
CREATE TABLE pos_machine (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    pos_machine_num dm_num NOT NULL,
    storehouse_num dm_num,
    pos_machine_name dm_name NOT NULL,
    pos_machine_terminal_id dm_terminal NOT NULL,
    pos_machine_memo dm_memo,
    CONSTRAINT PK_POS_MACHINE PRIMARY KEY (system_book_code, branch_num, pos_machine_num)
);

/* Table: pos_order */
CREATE TABLE pos_order (
    order_no dm_bill_no NOT NULL,
    layaway_order_no dm_bill_no,
    client_fid dm_fid,
    storehouse_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    shift_table_num dm_num NOT NULL,
    shift_table_bizday dm_bizday NOT NULL,
    order_date dm_datetime NOT NULL,
    order_sold_by dm_name NOT NULL,
    order_operator dm_name NOT NULL,
    order_operate_time dm_datetime NOT NULL,
    order_flag dm_bool NOT NULL,
    order_printed_num dm_printed_num,
    order_card_user dm_name,
    order_card_type_desc dm_name,
    order_discount_money dm_money NOT NULL,
    order_commission dm_money NOT NULL,
    order_total_money dm_money NOT NULL,
    order_payment_money dm_money NOT NULL,
    order_round dm_money NOT NULL,
    order_balance dm_money NOT NULL,
    order_total_invoice dm_money NOT NULL,
    order_change dm_money NOT NULL,
    order_time dm_datetime NOT NULL,
    order_machine dm_terminal NOT NULL,
    order_change_auditor dm_name,
    order_change_time dm_datetime,
    order_payee dm_name NOT NULL,
    order_state_code dm_num NOT NULL,
    order_state_name dm_name NOT NULL,
    order_memo dm_memo,
    order_ref_billno dm_code,
    order_point dm_amount,
    order_gross_profit dm_money,
    order_mgr_discount_money dm_money,
    CONSTRAINT PK_POS_ORDER PRIMARY KEY (order_no)
);

/* Table: pos_order_detail */
CREATE TABLE pos_order_detail (
    order_no dm_bill_no NOT NULL,
    order_detail_num dm_num NOT NULL,
    item_num dm_num,
    order_detail_type dm_biz_type NOT NULL,
    order_detail_item dm_name NOT NULL,
    order_detail_item_department dm_name,
    order_detail_std_price dm_price NOT NULL,
    order_detail_price dm_money NOT NULL,
    order_detail_amount dm_amount NOT NULL,
    order_detail_money dm_money NOT NULL,
    order_detail_append_money dm_money NOT NULL,
    order_detail_discount dm_money,
    order_detail_tax dm_money NOT NULL,
    order_detail_payment_money dm_money NOT NULL,
    order_detail_state_code dm_num NOT NULL,
    order_detail_state_name dm_name NOT NULL,
    order_detail_auditor dm_name,
    order_detail_memo dm_memo,
    order_detail_item_matrix_num dm_num,
    order_detail_item_serial_number dm_code,
    order_detail_commission dm_money,
    order_detail_promotion_flag dm_bool,
    order_detail_quantity_flag dm_bool,
    order_detail_money_flag dm_bool,
    order_detail_present_flag dm_bool,
    order_detail_policy_fid dm_fid,
    order_detail_policy_detail_num dm_num,
    order_detail_cost dm_money,
    order_detail_gross_profit dm_money,
    order_detail_producing_date dm_date,
    order_detail_lot_number dm_code,
    order_detail_ticket_uuid dm_guid,
    order_detail_assist_amount dm_amount,
    CONSTRAINT PK_POS_ORDER_DETAIL PRIMARY KEY (order_no, order_detail_num)
);

/* Table: pos_order_kit_detail */
CREATE TABLE pos_order_kit_detail (
    order_no dm_bill_no NOT NULL,
    order_detail_num dm_num NOT NULL,
    order_kit_detail_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    order_kit_detail_item_name dm_name NOT NULL,
    order_kit_detail_department dm_name,
    order_kit_detail_std_price dm_price NOT NULL,
    order_kit_detail_price dm_price NOT NULL,
    order_kit_detail_amount dm_amount NOT NULL,
    order_kit_detail_money dm_money NOT NULL,
    order_kit_detail_append_money dm_money NOT NULL,
    order_kit_detail_discount dm_discount NOT NULL,
    order_kit_detail_tax dm_money NOT NULL,
    order_kit_detail_payment_money dm_money NOT NULL,
    order_kit_detail_matrix_num dm_num,
    order_kit_detail_serial dm_code,
    order_kit_detail_memo dm_memo,
    order_kit_detail_cost dm_money,
    order_kit_detail_gross_profit dm_money,
    order_kit_detail_producing_date dm_date,
    order_kit_detail_lot_number dm_code,
    CONSTRAINT PK_POS_ORDER_KIT_DETAIL PRIMARY KEY (order_no, order_detail_num, order_kit_detail_num)
);

/* Table: pre_settlement */
CREATE TABLE pre_settlement (
    pre_settlement_no dm_fid NOT NULL,
    supplier_num dm_num,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    pre_settlement_supplier_addr dm_addr,
    pre_settlement_tax_no dm_code,
    pre_settlement_bank dm_name,
    pre_settlement_bank_account dm_name,
    pre_settlement_supplier_name dm_name,
    pre_settlement_date dm_datetime NOT NULL,
    pre_settlement_payment_type dm_code,
    pre_settlement_memo dm_memo,
    pre_settlement_creator dm_name NOT NULL,
    pre_settlement_creator_time dm_datetime NOT NULL,
    pre_settlement_auditor dm_name,
    pre_settlement_audit_time dm_datetime,
    pre_settlement_state_code dm_statecode NOT NULL,
    pre_settlement_state_name dm_statename NOT NULL,
    pre_settlement_ref_bill_no dm_refbill,
    pre_settlement_paid dm_money NOT NULL,
    pre_settlement_money dm_money,
    account_bank_num dm_num,
    pre_settlement_sync_flag dm_bool NOT NULL,
    CONSTRAINT PK_PRE_SETTLEMENT PRIMARY KEY (pre_settlement_no)
);

/* Table: pre_settlement_detail */
CREATE TABLE pre_settlement_detail (
    pre_settlement_no dm_fid NOT NULL,
    settlement_no dm_fid NOT NULL,
    pre_settlement_detail_money dm_money NOT NULL,
    CONSTRAINT PK_PRE_SETTLEMENT_DETAIL PRIMARY KEY (pre_settlement_no, settlement_no)
);

/* Table: privilege_resource */
CREATE TABLE privilege_resource (
    privilege_resource_key dm_name NOT NULL,
    privilege_resource_name dm_name NOT NULL,
    privilege_resource_category dm_name NOT NULL,
    CONSTRAINT PK_PRIVILEGE_RESOURCE PRIMARY KEY (privilege_resource_key)
);

/* Table: promotion_quantity_detail */
CREATE TABLE promotion_quantity_detail (
    promotion_quantity_no dm_fid NOT NULL,
    promotion_quantity_detail_num dm_num NOT NULL,
    item_num dm_num,
    quantity_detail_std_price dm_price NOT NULL,
    quantity_detail_special_price dm_price NOT NULL,
    quantity_detail_min_amount dm_amount NOT NULL,
    promotion_quantity_detail_cost dm_price NOT NULL,
    promotion_quantity_detail_memo dm_memo,
    CONSTRAINT PK_PROMOTION_QUANTITY_DETAIL PRIMARY KEY (promotion_quantity_no, promotion_quantity_detail_num)
);

/* Table: purchase_order */
CREATE TABLE purchase_order (
    purchase_order_fid dm_flow_code NOT NULL,
    system_book_code dm_code,
    branch_num dm_num,
    supplier_num dm_num,
    storehouse_num dm_num,
    purchase_order_create_time dm_datetime NOT NULL,
    purchase_order_deadline dm_date NOT NULL,
    purchase_order_operator dm_name NOT NULL,
    purchase_order_state_code dm_statecode NOT NULL,
    purchase_order_state_name dm_statename NOT NULL,
    purchase_order_memo dm_memo,
    purchase_order_transfer_flag dm_bool NOT NULL,
    purchase_order_creator dm_name,
    purchase_order_auditor dm_name,
    purchase_order_uuid dm_guid,
    CONSTRAINT PK_PURCHASE_ORDER PRIMARY KEY (purchase_order_fid)
);

/* Table: purchase_order_detail */
CREATE TABLE purchase_order_detail (
    purchase_order_fid dm_flow_code NOT NULL,
    purchase_order_detail_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    purchase_order_detail_item_code dm_code NOT NULL,
    purchase_order_detail_item_name dm_name NOT NULL,
    purchase_order_detail_onhand dm_amount NOT NULL,
    purchase_order_ dm_amount NOT NULL,
    purchase_order_detail_cost dm_price NOT NULL,
    purchase_order_detail_qty dm_amount NOT NULL,
    purchase_order_detail_money dm_money NOT NULL,
    purchase_order2 dm_amount NOT NULL,
    purchase_order3 dm_money,
    purchase_order4 dm_amount NOT NULL,
    purchase_order5 dm_num,
    purchase_order_detail_pack dm_amount,
    purchase_order6 dm_amount,
    purchase_order7 dm_amount,
    purchase_order_detail_memo dm_memo,
    purchase_order8 dm_amount,
    purchase_order_detail_item_unit dm_name,
    CONSTRAINT PK_PURCHASE_ORDER_DETAIL PRIMARY KEY (purchase_order_fid, purchase_order_detail_num)
);

/* Table: receive_order */
CREATE TABLE receive_order (
    receive_order_fid dm_flow_code NOT NULL,
    purchase_order_fid dm_flow_code,
    system_book_code dm_code,
    branch_num dm_num,
    supplier_num dm_num,
    storehouse_num dm_num NOT NULL,
    receive_order_date dm_date NOT NULL,
    receive_order_operator dm_name NOT NULL,
    receive_order_payment_date dm_date NOT NULL,
    receive_order_memo dm_memo,
    receive_order_state_code dm_statecode NOT NULL,
    receive_order_state_name dm_statename NOT NULL,
    receive_order_transfer_flag dm_bool NOT NULL,
    receive_order_creator dm_name,
    receive_order_auditor dm_name,
    receive_order_total_money dm_money,
    receive_order_discount_money dm_money,
    receive_order_due_money dm_money,
    receive_order_paid_money dm_money,
    receive_order_l dm_date,
    receive_order_uuid dm_guid,
    CONSTRAINT PK_RECEIVE_ORDER PRIMARY KEY (receive_order_fid)
);

/* Table: receive_order_detail */
CREATE TABLE receive_order_detail (
    receive_order_fid dm_flow_code NOT NULL,
    receive_order_detail_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    receive_order_detail_item_name dm_name NOT NULL,
    receive_order_detail_item_spec dm_name,
    receive_order_detail_item_unit dm_name NOT NULL,
    receive_order_detail_pack dm_amount NOT NULL,
    receive_order_detail_pack_count dm_amount NOT NULL,
    receive_order_detail_qty dm_amount NOT NULL,
    receive_order_detail_cost dm_price NOT NULL,
    receive_order_d dm_amount NOT NULL,
    receive_order_detail_subtotal dm_money NOT NULL,
    receive_order_detail_price dm_price NOT NULL,
    receive_order_2 dm_money NOT NULL,
    receive_order_3 dm_addr,
    receive_order_detail_memo dm_memo,
    receive_order_4 dm_num,
    receive_order_5 dm_price,
    receive_order_6 dm_date,
    receive_order_detail_lot_number dm_code,
    receive_order_detail_assist_qty dm_amount,
    receive_order_7 dm_name,
    receive_order_8 dm_amount,
    CONSTRAINT PK_RECEIVE_ORDER_DETAIL PRIMARY KEY (receive_order_fid, receive_order_detail_num)
);

/* Table: relat_card */
CREATE TABLE relat_card (
    relat_card_fid dm_bill_no NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    shift_table_num dm_num NOT NULL,
    shift_table_bizday dm_bizday NOT NULL,
    relat_card_cust_num dm_num NOT NULL,
    relat_card_printed_num dm_printed_num NOT NULL,
    relat_card_physical_num dm_phsical_num NOT NULL,
    relat_card_old_deadline dm_date NOT NULL,
    relat_card_new_deadline dm_date NOT NULL,
    relat_card_operator dm_name NOT NULL,
    relat_card_payment_type dm_type_int NOT NULL,
    relat_card_payment_type_name dm_name NOT NULL,
    relat_card_bank_name dm_name,
    relat_card_billref dm_ref_num,
    relat_card_money dm_money NOT NULL,
    relat_card_memo dm_memo,
    relat_card_operate_time dm_datetime NOT NULL,
    relat_card_branch_name dm_name NOT NULL,
    relat_card_card_type dm_type_int NOT NULL,
    relat_card_cust_name dm_name NOT NULL,
    account_bank_num dm_num,
    CONSTRAINT PK_RELAT_CARD PRIMARY KEY (relat_card_fid)
);

/* Table: replace_card */
CREATE TABLE replace_card (
    replace_card_fid dm_bill_no NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    replace_card_cust_num dm_num NOT NULL,
    replace_card_old_printed_num dm_printed_num NOT NULL,
    replace_card_old_physical_num dm_phsical_num NOT NULL,
    replace_card_old_deadline dm_date NOT NULL,
    replace_card_new_printed_num dm_printed_num NOT NULL,
    replace_card_new_physical_num dm_phsical_num NOT NULL,
    replace_card_new_deadline dm_date NOT NULL,
    replace_card_operator dm_name NOT NULL,
    replace_card_payment_type dm_type_int,
    replace_card_payment_type_name dm_name,
    replace_card_billref dm_ref_num,
    repalce_card_bank_name dm_name,
    replace_card_money dm_money NOT NULL,
    replace_card_memo dm_memo,
    replace_card_operate_time dm_datetime NOT NULL,
    replace_card_card_type dm_type_int,
    replace_card_branch_name dm_name,
    repalce_card_cust_name dm_name NOT NULL,
    account_bank_num dm_num,
    CONSTRAINT PK_REPLACE_CARD PRIMARY KEY (replace_card_fid)
);

/* Table: request_order */
CREATE TABLE request_order (
    request_order_fid dm_flow_code NOT NULL,
    system_book_code dm_code,
    branch_num dm_num,
    out_system_book_code dm_code,
    out_branch_num dm_num,
    request_order_proposer dm_name NOT NULL,
    request_order_apply_time dm_datetime NOT NULL,
    request_order_deadline dm_date NOT NULL,
    request_order_state_code dm_statecode NOT NULL,
    request_order_state_name dm_statename NOT NULL,
    request_order_memo dm_memo,
    request_order_transfer_flag dm_bool NOT NULL,
    request_order_creator dm_name,
    request_order_auditor dm_name,
    request_order_uuid dm_guid,
    CONSTRAINT PK_REQUEST_ORDER PRIMARY KEY (request_order_fid)
);

/* Table: request_order_detail */
CREATE TABLE request_order_detail (
    request_order_fid dm_flow_code NOT NULL,
    request_order_detail_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    request_order_detail_item_name dm_name NOT NULL,
    request_order_detail_pack dm_amount,
    request_order_detail_pack_count dm_amount NOT NULL,
    request_order_detail_qty dm_amount NOT NULL,
    request_order_d dm_amount NOT NULL,
    request_order_2 dm_amount NOT NULL,
    request_order_3 dm_num,
    request_order_detail_cost dm_price NOT NULL,
    request_order_detail_subtotal dm_money NOT NULL,
    request_order_detail_item_unit dm_name,
    request_order_detail_memo dm_memo,
    request_order_detail_out_qty dm_amount,
    request_order_4 dm_amount,
    request_order_5 dm_amount,
    request_order_6 dm_amount,
    CONSTRAINT PK_REQUEST_ORDER_DETAIL PRIMARY KEY (request_order_fid, request_order_detail_num)
);

/* Table: request_order_purchase_order */
CREATE TABLE request_order_purchase_order (
    purchase_order_fid dm_flow_code NOT NULL,
    request_order_fid dm_flow_code NOT NULL,
    CONSTRAINT PK_REQUEST_ORDER_PURCHASE_ORDE PRIMARY KEY (purchase_order_fid, request_order_fid)
);

/* Table: request_order_t */
CREATE TABLE request_order_t (
    request_order_fid dm_flow_code NOT NULL,
    out_order_fid dm_flow_code NOT NULL,
    CONSTRAINT PK_REQUEST_ORDER_T PRIMARY KEY (request_order_fid, out_order_fid)
);

/* Table: return_order */
CREATE TABLE return_order (
    return_order_fid dm_flow_code NOT NULL,
    receive_order_fid dm_flow_code,
    supplier_num dm_num NOT NULL,
    system_book_code dm_code,
    branch_num dm_num,
    storehouse_num dm_num NOT NULL,
    return_order_date dm_date NOT NULL,
    return_order_operator dm_name,
    return_order_payment_date dm_date,
    return_order_memo dm_memo,
    return_order_state_code dm_statecode NOT NULL,
    return_order_state_name dm_statename NOT NULL,
    return_order_creator dm_name,
    return_order_auditor dm_name,
    return_order_transfer_flag dm_bool NOT NULL,
    return_order_total_money dm_money,
    return_order_discount_money dm_money,
    return_order_due_money dm_money,
    return_order_paid_money dm_money,
    return_order_la dm_date,
    return_order_uuid dm_guid,
    CONSTRAINT PK_RETURN_ORDER PRIMARY KEY (return_order_fid)
);

/* Table: return_order_detail */
CREATE TABLE return_order_detail (
    return_order_fid dm_flow_code NOT NULL,
    return_order_detail_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    return_order_detail_item_name dm_name NOT NULL,
    return_order_detail_item_spec dm_name,
    return_order_detail_item_unit dm_name,
    return_order_detail_pack dm_amount NOT NULL,
    return_order_detail_pack_count dm_amount NOT NULL,
    return_order_detail_qty dm_amount NOT NULL,
    return_order_detail_price dm_price NOT NULL,
    return_order_detail_subtotal dm_money NOT NULL,
    return_order_de dm_amount NOT NULL,
    return_order_detail_memo dm_memo,
    return_order_d2 dm_num,
    return_order_d3 dm_date,
    return_order_detail_lot_number dm_code,
    return_order_detail_cost dm_price,
    return_order_detail_assist_qty dm_amount,
    return_order_d4 dm_name,
    return_order_d5 dm_amount,
    CONSTRAINT PK_RETURN_ORDER_DETAIL PRIMARY KEY (return_order_fid, return_order_detail_num)
);

/* Table: role_privilege */
CREATE TABLE role_privilege (
    system_role_num dm_num NOT NULL,
    privilege_resource_key dm_name NOT NULL,
    CONSTRAINT PK_ROLE_PRIVILEGE PRIMARY KEY (system_role_num, privilege_resource_key)
);

/* Table: sale_commission */
CREATE TABLE sale_commission (
    item_num dm_num NOT NULL,
    commission_type dm_name NOT NULL,
    commission_money dm_money NOT NULL,
    commission_max dm_money NOT NULL,
    commission_base dm_price,
    CONSTRAINT PK_SALE_COMMISSION PRIMARY KEY (item_num)
);

/* Table: settlement */
CREATE TABLE settlement (
    settlement_no dm_fid NOT NULL,
    supplier_num dm_num,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    settlement_supplier_addr dm_addr,
    settlement_tax_no dm_code,
    settlement_bank dm_name,
    settlement_bank_account dm_name,
    settlement_supplier_name dm_name NOT NULL,
    settlement_date dm_date NOT NULL,
    settlement_payment_type dm_name NOT NULL,
    settlement_memo dm_memo,
    settlement_creator dm_name NOT NULL,
    settlement_create_tme dm_datetime NOT NULL,
    settlement_auditor dm_name,
    settlement_audit_time dm_datetime,
    settlement_state_code dm_statecode NOT NULL,
    settlement_state_name dm_statename NOT NULL,
    settlement_ref_bill_no dm_refbill,
    settlement_total_money dm_money NOT NULL,
    settlement_total_discount dm_money NOT NULL,
    account_bank_num dm_num,
    settlement_sync_flag dm_bool,
    CONSTRAINT PK_SETTLEMENT PRIMARY KEY (settlement_no)
);

/* Table: settlement_detail */
CREATE TABLE settlement_detail (
    settlement_no dm_fid NOT NULL,
    settlement_detail_num dm_num NOT NULL,
    return_order_fid dm_flow_code,
    receive_order_fid dm_flow_code,
    settlement_detail_money dm_money NOT NULL,
    settlement_detail_discount dm_money NOT NULL,
    settlement_detail_memo dm_memo,
    system_book_code dm_code,
    account_bank_name dm_name,
    CONSTRAINT PK_SETTLEMENT_DETAIL PRIMARY KEY (settlement_no, settlement_detail_num)
);

/* Table: shift_table */
CREATE TABLE shift_table (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    shift_table_num dm_num NOT NULL,
    shift_table_bizday dm_bizday NOT NULL,
    shift_table_biz_date dm_datetime NOT NULL,
    shift_table_start dm_datetime NOT NULL,
    shift_table_end dm_datetime,
    shift_table_user_num dm_num NOT NULL,
    shift_table_user_code dm_code NOT NULL,
    shift_table_user_name dm_name NOT NULL,
    shift_table_closed dm_bool NOT NULL,
    shift_table_synchronized dm_bool NOT NULL,
    shift_table_need_carry dm_bool NOT NULL,
    shift_table_carried dm_bool NOT NULL,
    shift_table_terminal_id dm_terminal NOT NULL,
    CONSTRAINT PK_SHIFT_TABLE PRIMARY KEY (system_book_code, branch_num, shift_table_num, shift_table_bizday)
);

/* Table: shift_table_abbr */
CREATE TABLE shift_table_abbr (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    shift_table_num dm_num NOT NULL,
    shift_table_bizday dm_bizday NOT NULL,
    CONSTRAINT PK_SHIFT_TABLE_ABBR PRIMARY KEY (system_book_code, branch_num, shift_table_num, shift_table_bizday)
);

/* Table: shift_table_summary */
CREATE TABLE shift_table_summary (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    shift_table_num dm_num NOT NULL,
    shift_table_bizday dm_bizday NOT NULL,
    shift_table_summary_num dm_num NOT NULL,
    account_bank_num dm_num,
    shift_table_summary_money dm_money NOT NULL,
    shift_table_summary_sync_flag dm_bool,
    shift_table_summary_cashier dm_name,
    CONSTRAINT PK_SHIFT_TABLE_SUMMARY PRIMARY KEY (system_book_code, branch_num, shift_table_num, shift_table_bizday, shift_table_summary_num)
);

/* Table: store_item_client */
CREATE TABLE store_item_client (
    client_fid dm_fid NOT NULL,
    item_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    client_agreement_price dm_price NOT NULL,
    store_item_client_lastest_price dm_price NOT NULL,
    store_item_client_max_price dm_price NOT NULL,
    store_item_client_min_price dm_price NOT NULL,
    store_item_client_memo dm_memo,
    CONSTRAINT PK_STORE_ITEM_CLIENT PRIMARY KEY (system_book_code, client_fid, item_num, branch_num)
);

/* Table: store_item_serial */
CREATE TABLE store_item_serial (
    item_num dm_num NOT NULL,
    store_item_serial_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    storehouse_num dm_num NOT NULL,
    store_item_serial_number dm_code NOT NULL,
    store_item_received dm_date NOT NULL,
    store_item_saled dm_date,
    store_item_order_no dm_flow_code,
    CONSTRAINT PK_STORE_ITEM_SERIAL PRIMARY KEY (item_num, store_item_serial_num, storehouse_num)
);

/* Table: store_item_supplier */
CREATE TABLE store_item_supplier (
    supplier_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    store_item_supplier_pri dm_num NOT NULL,
    store_item_supplier_min dm_amount NOT NULL,
    store_item_supplier_cost dm_price NOT NULL,
    store_item_supplier_max_price dm_price,
    store_item_supplier_min_price dm_price,
    store_item_supp dm_price,
    store_item_ref_item_code dm_code,
    CONSTRAINT PK_STORE_ITEM_SUPPLIER PRIMARY KEY (system_book_code, supplier_num, item_num, branch_num)
);

/* Table: store_matrix */
CREATE TABLE store_matrix (
    item_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    store_matrix_base_stock dm_amount NOT NULL,
    store_matrix_reorder_point dm_amount NOT NULL,
    store_matrix_reorder_qty dm_amount NOT NULL,
    store_matrix_location dm_name,
    store_matrix_cust_order_qty dm_amount NOT NULL,
    store_matrix_on_order_qty dm_amount,
    store_matrix_regular_price dm_price,
    store_matrix_level2_price dm_price,
    store_matrix_level3_price dm_price,
    store_matrix_level4_price dm_price,
    store_matrix_min_price dm_price,
    store_matrix_level2_break_point dm_int_amount,
    store_matrix_level3_break_point dm_int_amount,
    store_matrix_level4_break_point dm_int_amount,
    store_matrix_stock_cease_flag dm_bool,
    store_matrix_sale_cease_flag dm_bool,
    store_matrix_cost_price dm_price,
    store_matrix_transfer_price dm_price,
    store_matrix_price_enabled dm_bool NOT NULL,
    CONSTRAINT PK_STORE_MATRIX PRIMARY KEY (system_book_code, item_num, branch_num)
);

/* Table: store_matrix_detail */
CREATE TABLE store_matrix_detail (
    system_book_code dm_code NOT NULL,
    item_num dm_num NOT NULL,
    branch_num dm_num NOT NULL,
    item_matrix_num dm_num NOT NULL,
    detail_cust_order_qty dm_amount,
    detail_on_order_qty dm_amount,
    CONSTRAINT PK_STORE_MATRIX_DETAIL PRIMARY KEY (system_book_code, item_num, branch_num, item_matrix_num)
);

/* Table: storehouse */
CREATE TABLE storehouse (
    storehouse_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    storehouse_code dm_code NOT NULL,
    storehouse_name dm_name NOT NULL,
    storehouse_location dm_name,
    storehouse_actived dm_bool NOT NULL,
    storehouse_memo dm_memo,
    storehouse_linkman dm_name,
    storehouse_linktel dm_phone,
    storehouse_addr dm_addr,
    storehouse_postcode dm_postcode,
    storehouse_email dm_email,
    storehouse_del_tag dm_bool NOT NULL,
    CONSTRAINT PK_STOREHOUSE PRIMARY KEY (storehouse_num)
);

/* Table: supplier */
CREATE TABLE supplier (
    supplier_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    supplier_code dm_code NOT NULL,
    supplier_name dm_name NOT NULL,
    supplier_pin dm_name NOT NULL,
    supplier_kind dm_name NOT NULL,
    supplier_bank dm_name,
    supplier_bank_account dm_bank_account,
    supplier_tax_no dm_code,
    supplier_phone dm_phone,
    supplier_fax dm_phone,
    supplier_postcode dm_postcode,
    supplier_addr dm_addr,
    supplier_linkman dm_name,
    supplier_linktel dm_phone,
    supplier_site dm_site,
    supplier_email dm_email,
    supplier_actived dm_bool NOT NULL,
    supplier_memo dm_memo,
    supplier_flag dm_bool NOT NULL,
    supplier_del_tag dm_bool NOT NULL,
    supplier_settlement_type dm_biz_type,
    supplier_settle_period dm_count,
    supplier_settle_day_of_month dm_dayofmonth,
    CONSTRAINT PK_SUPPLIER PRIMARY KEY (supplier_num)
);

/* Table: synch_basic */
CREATE TABLE synch_basic (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    synch_basic_item_name dm_name NOT NULL,
    synch_basic_item_content dm_content NOT NULL,
    synch_basic_digest dm_name NOT NULL,
    synch_basic_time dm_datetime NOT NULL,
    CONSTRAINT PK_SYNCH_BASIC PRIMARY KEY (system_book_code, branch_num, synch_basic_item_name)
);

/* Table: synch_biz */
CREATE TABLE synch_biz (
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    shift_table_num dm_num NOT NULL,
    shift_table_bizday dm_bizday NOT NULL,
    synch_biz_item dm_name NOT NULL,
    synch_biz_content dm_content,
    synch_biz_digest dm_name NOT NULL,
    synch_biz_time dm_datetime NOT NULL,
    synch_biz_operator dm_name NOT NULL,
    synch_biz_closed dm_bool NOT NULL,
    synch_biz_close_operator dm_name,
    synch_biz_close_time dm_datetime,
    CONSTRAINT PK_SYNCH_BIZ PRIMARY KEY (system_book_code, branch_num, shift_table_num, shift_table_bizday, synch_biz_item)
);

/* Table: synch_log */
CREATE TABLE synch_log (
    synch_log_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    synch_log_direction dm_name NOT NULL,
    synch_log_summary dm_name NOT NULL,
    synch_log_ip dm_name NOT NULL,
    synch_log_user dm_name NOT NULL,
    synch_log_start_time dm_datetime NOT NULL,
    synch_log_end_time dm_datetime NOT NULL,
    synch_log_status dm_bool NOT NULL,
    synch_log_memo dm_memo,
    CONSTRAINT PK_SYNCH_LOG PRIMARY KEY (synch_log_num)
);

/* Table: system_book */
CREATE TABLE system_book (
    system_book_code dm_code NOT NULL,
    book_name dm_name NOT NULL,
    book_key dm_cert,
    book_actived dm_bool,
    CONSTRAINT PK_SYSTEM_BOOK PRIMARY KEY (system_book_code)
);

/* Table: system_book_abbr */
CREATE TABLE system_book_abbr (
    system_book_code dm_code NOT NULL,
    CONSTRAINT PK_SYSTEM_BOOK_ABBR PRIMARY KEY (system_book_code)
);

/* Table: system_role */
CREATE TABLE system_role (
    system_role_num dm_num NOT NULL,
    system_book_code dm_code NOT NULL,
    system_role_name dm_name NOT NULL,
    system_role_category dm_name NOT NULL,
    system_role_del_tag dm_bool,
    CONSTRAINT PK_SYSTEM_ROLE PRIMARY KEY (system_role_num)
);

/* Table: tag_along */
CREATE TABLE tag_along (
    tagalong_item_num dm_num NOT NULL,
    item_num dm_num NOT NULL,
    CONSTRAINT PK_TAG_ALONG PRIMARY KEY (tagalong_item_num, item_num)
);

/* Table: ticket_send */
CREATE TABLE ticket_send (
    ticket_send_fid dm_fid NOT NULL,
    system_book_code dm_code NOT NULL,
    branch_num dm_num NOT NULL,
    ticket_send_date dm_datetime NOT NULL,
    ticket_send_man dm_name NOT NULL,
    ticket_send_money dm_money,
    account_bank_num dm_num,
    ticket_send_start_num dm_code NOT NULL,
    ticket_send_end_num dm_code NOT NULL,
    ticket_send_memo dm_memo,
    ticket_send_sync_flag dm_bool NOT NULL,
    ticket_send_uuid dm_guid NOT NULL,
    CONSTRAINT PK_TICKET_SEND PRIMARY KEY (ticket_send_fid)
);

/* Table: ticket_send_detail */
CREATE TABLE ticket_send_detail (
    ticket_send_fid dm_fid NOT NULL,
    ticket_send_detail_num dm_num NOT NULL,
    ticket_send_detail_print_num dm_code NOT NULL,
    ticket_send_detail_value dm_money NOT NULL,
    ticket_send_detail_valid_date dm_datetime NOT NULL,
    ticket_send_detail_type dm_name NOT NULL,
    ticket_send_detail_code dm_statecode NOT NULL,
    ticket_send_detail_name dm_statename NOT NULL,
    ticket_send_detail_memo dm_memo,
    ticket_send_detail_sync_flag dm_bool NOT NULL,
    ticket_send_detail_uuid dm_guid NOT NULL,
    ticket_send_bar_code dm_barcode,
    ticket_send_detail_branch dm_content,
    CONSTRAINT PK_TICKET_SEND_DETAIL PRIMARY KEY (ticket_send_fid, ticket_send_detail_num)
);

/* Table: transfer_in_order */
CREATE TABLE transfer_in_order (
    in_order_fid dm_flow_code NOT NULL,
    system_book_code dm_code,
    branch_num dm_num,
    storehouse_num dm_num NOT NULL,
    in_system_book_code dm_code,
    in_branch_num dm_num,
    out_order_fid dm_flow_code,
    in_order_date dm_date NOT NULL,
    in_order_operator dm_name NOT NULL,
    in_order_memo dm_memo,
    in_order_state_code dm_statecode NOT NULL,
    in_order_state_name dm_statename NOT NULL,
    in_order_transfer_flag dm_bool NOT NULL,
    in_order_creator dm_name,
    in_order_auditor dm_name,
    in_order_uuid dm_guid,
    in_order_total_money dm_money,
    in_order_discount_money dm_money,
    in_order_due_money dm_money,
    in_order_paid_money dm_money,
    in_order_lastest_payment_date dm_date,
    in_order_payment_date dm_date,
    CONSTRAINT PK_TRANSFER_IN_ORDER PRIMARY KEY (in_order_fid)
);

/* Table: transfer_out_order */
CREATE TABLE transfer_out_order (
    out_order_fid dm_flow_code NOT NULL,
    system_book_code dm_code,
    branch_num dm_num,
    out_system_book_code dm_code,
    out_branch_num dm_num,
    storehouse_num dm_num NOT NULL,
    out_order_date dm_date NOT NULL,
    out_order_operator dm_name NOT NULL,
    out_order_state_code dm_statecode NOT NULL,
    out_order_state_name dm_statename NOT NULL,
    out_order_memo dm_memo,
    out_order_transfer_flag dm_bool NOT NULL,
    out_order_creator dm_name,
    out_order_auditor dm_name,
    out_order_uuid dm_guid,
    out_order_total_money dm_money,
    out_order_discount_money dm_money,
    out_order_due_money dm_money,
    out_order_paid_money dm_money,
    out_order_lastest_payment_date dm_date,
    out_order_payment_date dm_date,
    CONSTRAINT PK_TRANSFER_OUT_ORDER PRIMARY KEY (out_order_fid)
);

/* Table: user_privilege */
CREATE TABLE user_privilege (
    app_user_num dm_num NOT NULL,
    privilege_resource_key dm_name NOT NULL,
    CONSTRAINT PK_USER_PRIVILEGE PRIMARY KEY (app_user_num, privilege_resource_key)
);

/* Table: user_role */
CREATE TABLE user_role (
    app_user_num dm_num NOT NULL,
    system_role_num dm_num NOT NULL,
    CONSTRAINT PK_USER_ROLE PRIMARY KEY (app_user_num, system_role_num)
);

ALTER TABLE account_bank ADD CONSTRAINT FK_ACCOUNT__RELATIONS_SYSTEM_B FOREIGN KEY (system_book_code) REFERENCES system_book (system_book_code);
ALTER TABLE account_move ADD CONSTRAINT FK_ACCOUNT__IN_ACCOUN_ACCOUNT_ FOREIGN KEY (out_account_bank_num) REFERENCES account_bank (account_bank_num);
ALTER TABLE account_move ADD CONSTRAINT FK_ACCOUNT__OUT_ACCOU_ACCOUNT_ FOREIGN KEY (in_account_bank_num) REFERENCES account_bank (account_bank_num);
ALTER TABLE account_move ADD CONSTRAINT FK_ACCOUNT__RELATIONS_BRANCH FOREIGN KEY (system_book_code, branch_num) REFERENCES branch (system_book_code, branch_num);
ALTER TABLE adjustment_order ADD CONSTRAINT FK_ADJUSTME_RELATIONS_STOREHOU FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE adjustment_order_detail ADD CONSTRAINT FK_ADJUSTME_RELATIONS_ADJUSTME FOREIGN KEY (adjustment_order_fid) REFERENCES adjustment_order (adjustment_order_fid);
ALTER TABLE adjustment_order_detail ADD CONSTRAINT FK_ADJUSTME_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE allocation_order ADD CONSTRAINT FK_ALLOCATI_RELATIONS_STOREHOU2 FOREIGN KEY (in_storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE allocation_order ADD CONSTRAINT FK_ALLOCATI_RELATIONS_STOREHOU FOREIGN KEY (out_storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE allocation_order_detail ADD CONSTRAINT FK_ALLOCATI_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE allocation_order_detail ADD CONSTRAINT FK_ALLOCATI_RELATIONS_ALLOCATI FOREIGN KEY (allocation_order_fid) REFERENCES allocation_order (allocation_order_fid);
ALTER TABLE app_user ADD CONSTRAINT FK_APP_USER_RELATIONS_SYSTEM_B FOREIGN KEY (system_book_code) REFERENCES system_book (system_book_code);
ALTER TABLE assemble_split ADD CONSTRAINT FK_ASSEMBLE_RELATIONS_STOREHOU FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE assemble_split ADD CONSTRAINT FK_ASSEMBLE_RELATIONS_POS_ITEM2 FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE assemble_split_detail ADD CONSTRAINT FK_ASSEMBLE_RELATIONS_ASSEMBLE FOREIGN KEY (assemble_split_fid) REFERENCES assemble_split (assemble_split_fid);
ALTER TABLE assemble_split_detail ADD CONSTRAINT FK_ASSEMBLE_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE book_resource ADD CONSTRAINT FK_BOOK_RES_RELATIONS_SYSTEM_B FOREIGN KEY (system_book_code) REFERENCES system_book (system_book_code);
ALTER TABLE branch ADD CONSTRAINT FK_BRANCH_RELATIONS_SYSTEM_B FOREIGN KEY (system_book_code) REFERENCES system_book (system_book_code);
ALTER TABLE branch_group ADD CONSTRAINT FK_BRANCH_G_RELATIONS_BRANCH FOREIGN KEY (system_book_code, branch_num) REFERENCES branch (system_book_code, branch_num);
ALTER TABLE branch_region ADD CONSTRAINT FK_BRANCH_R_RELATIONS_SYSTEM_B FOREIGN KEY (system_book_code) REFERENCES system_book (system_book_code);
ALTER TABLE branch_storehouse ADD CONSTRAINT FK_BRANCH_S_RELATIONS_STOREHOU FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE branch_user ADD CONSTRAINT FK_BRANCH_U_RELATIONS_APP_USER FOREIGN KEY (app_user_num) REFERENCES app_user (app_user_num);
ALTER TABLE branch_user ADD CONSTRAINT FK_BRANCH_U_RELATIONS_BRANCH FOREIGN KEY (system_book_code, branch_num) REFERENCES branch (system_book_code, branch_num);
ALTER TABLE card_balance ADD CONSTRAINT FK_CARD_BAL_RELATIONS_CARD_USE FOREIGN KEY (card_user_num) REFERENCES card_user (card_user_num);
ALTER TABLE card_loss ADD CONSTRAINT FK_CARD_LOS_RELATIONS_CARD_USE FOREIGN KEY (card_user_num) REFERENCES card_user (card_user_num);
ALTER TABLE check_order ADD CONSTRAINT FK_CHECK_OR_RELATIONS_STOREHOU FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE check_order_detail ADD CONSTRAINT FK_CHECK_OR_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE check_order_detail ADD CONSTRAINT FK_CHECK_OR_RELATIONS_CHECK_OR FOREIGN KEY (check_order_fid) REFERENCES check_order (check_order_fid);
ALTER TABLE client_order ADD CONSTRAINT FK_CLIENT_O_RELATIONS_POS_ORDE FOREIGN KEY (order_no) REFERENCES pos_order (order_no);
ALTER TABLE client_order ADD CONSTRAINT FK_CLIENT_O_RELATIONS_POS_CLIE FOREIGN KEY (client_fid) REFERENCES pos_client (client_fid);
ALTER TABLE client_settlement ADD CONSTRAINT FK_CLIENT_S_RELATIONS_POS_CLIE FOREIGN KEY (client_fid) REFERENCES pos_client (client_fid);
ALTER TABLE client_settlement_detail ADD CONSTRAINT FK_CLIENT_S_RELATIONS_CLIENT_S FOREIGN KEY (client_settlement_no) REFERENCES client_settlement (client_settlement_no);
ALTER TABLE client_settlement_detail ADD CONSTRAINT FK_CLIENT_S_RELATIONS_PAYMENT FOREIGN KEY (payment_no) REFERENCES payment (payment_no);
ALTER TABLE daily_log ADD CONSTRAINT FK_DAILY_LO_RELATIONS_APP_USER FOREIGN KEY (app_user_num) REFERENCES app_user (app_user_num);
ALTER TABLE employee ADD CONSTRAINT FK_EMPLOYEE_RELATIONS_BRANCH FOREIGN KEY (system_book_code, branch_num) REFERENCES branch (system_book_code, branch_num);
ALTER TABLE employee_finger ADD CONSTRAINT FK_EMPLOYEE_RELATIONS_APP_USER FOREIGN KEY (app_user_num) REFERENCES app_user (app_user_num);
ALTER TABLE employee_finger ADD CONSTRAINT FK_EMPLOYEE_RELATIONS_SYSTEM_B FOREIGN KEY (system_book_code) REFERENCES system_book (system_book_code);
ALTER TABLE in_order_detail ADD CONSTRAINT FK_IN_ORDER_RELATIONS_TRANSFER FOREIGN KEY (in_order_fid) REFERENCES transfer_in_order (in_order_fid);
ALTER TABLE in_order_detail ADD CONSTRAINT FK_IN_ORDER_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE inner_pre_settlement_detail ADD CONSTRAINT FK_INNER_PR_RELATIONS_INNER_SE FOREIGN KEY (inner_settlement_no) REFERENCES inner_settlement (inner_settlement_no);
ALTER TABLE inner_pre_settlement_detail ADD CONSTRAINT FK_INNER_PR_RELATIONS_INNER_PR FOREIGN KEY (pre_settlement_no) REFERENCES inner_pre_settlement (pre_settlement_no);
ALTER TABLE inner_settlement_detail ADD CONSTRAINT FK_INNER_SE_RELATIONS_INNER_SE FOREIGN KEY (inner_settlement_no) REFERENCES inner_settlement (inner_settlement_no);
ALTER TABLE inner_settlement_detail ADD CONSTRAINT FK_INNER_SE_RELATIONS_TRANSFER2 FOREIGN KEY (out_order_fid) REFERENCES transfer_out_order (out_order_fid);
ALTER TABLE inner_settlement_detail ADD CONSTRAINT FK_INNER_SE_RELATIONS_TRANSFER FOREIGN KEY (in_order_fid) REFERENCES transfer_in_order (in_order_fid);
ALTER TABLE inventory ADD CONSTRAINT FK_INVENTOR_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE inventory ADD CONSTRAINT FK_INVENTOR_RELATIONS_STOREHOU FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE inventory_batch_detail ADD CONSTRAINT FK_INVENTOR_RELATIONS_INVENTOR FOREIGN KEY (storehouse_num, inventory_num) REFERENCES inventory (storehouse_num, inventory_num);
ALTER TABLE inventory_batch_detail ADD CONSTRAINT FK_INVENTOR_RELATIONS_ITEM_MAT FOREIGN KEY (item_num, item_matrix_num) REFERENCES item_matrix (item_num, item_matrix_num);
ALTER TABLE inventory_ln_detail ADD CONSTRAINT FK_INVENTOR_RELATIONS_INVENTOR3 FOREIGN KEY (storehouse_num, inventory_num) REFERENCES inventory (storehouse_num, inventory_num);
ALTER TABLE inventory_ln_detail ADD CONSTRAINT FK_INVENTOR_RELATIONS_ITEM_MAT3 FOREIGN KEY (item_num, item_matrix_num) REFERENCES item_matrix (item_num, item_matrix_num);
ALTER TABLE inventory_matrix ADD CONSTRAINT FK_INVENTOR_RELATIONS_INVENTOR2 FOREIGN KEY (storehouse_num, inventory_num) REFERENCES inventory (storehouse_num, inventory_num);
ALTER TABLE inventory_matrix ADD CONSTRAINT FK_INVENTOR_RELATIONS_ITEM_MAT2 FOREIGN KEY (item_num, item_matrix_num) REFERENCES item_matrix (item_num, item_matrix_num);
ALTER TABLE item_matrix ADD CONSTRAINT FK_ITEM_MAT_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE message_board ADD CONSTRAINT FK_MESSAGE__RELATIONS_APP_USER FOREIGN KEY (app_user_num) REFERENCES app_user (app_user_num);
ALTER TABLE message_board_detail ADD CONSTRAINT FK_MESSAGE__RELATIONS_MESSAGE_ FOREIGN KEY (message_board_id) REFERENCES message_board (message_board_id);
ALTER TABLE message_board_detail ADD CONSTRAINT FK_MESSAGE__RELATIONS_APP_USER2 FOREIGN KEY (app_user_num) REFERENCES app_user (app_user_num);
ALTER TABLE object_sync_log ADD CONSTRAINT FK_OBJECT_S_RELATIONS_BRANCH FOREIGN KEY (system_book_code, branch_num) REFERENCES branch (system_book_code, branch_num);
ALTER TABLE out_order_detail ADD CONSTRAINT FK_OUT_ORDE_RELATIONS_TRANSFER FOREIGN KEY (out_order_fid) REFERENCES transfer_out_order (out_order_fid);
ALTER TABLE out_order_detail ADD CONSTRAINT FK_OUT_ORDE_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE payment ADD CONSTRAINT FK_PAYMENT_RELATIONS_POS_ORDE FOREIGN KEY (order_no) REFERENCES pos_order (order_no);
ALTER TABLE payment ADD CONSTRAINT FK_PAYMENT_RELATIONS_POS_CLIE FOREIGN KEY (client_fid) REFERENCES pos_client (client_fid);
ALTER TABLE point_policy_detail ADD CONSTRAINT FK_POINT_PO_RELATIONS_POINT_PO FOREIGN KEY (point_policy_id) REFERENCES point_policy (point_policy_id);
ALTER TABLE policy_present_detail ADD CONSTRAINT FK_POLICY_P_RELATIONS_POLICY_P FOREIGN KEY (policy_present_no) REFERENCES policy_present (policy_present_no);
ALTER TABLE policy_promotion_detail ADD CONSTRAINT FK_POLICY_P_RELATIONS_POLICY_P2 FOREIGN KEY (policy_promotion_no) REFERENCES policy_promotion (policy_promotion_no);
ALTER TABLE policy_promotion_money_detail ADD CONSTRAINT FK_POLICY_P_RELATIONS_POLICY_P4 FOREIGN KEY (promotion_money_no) REFERENCES policy_promotion_money (promotion_money_no);
ALTER TABLE pos_client_register ADD CONSTRAINT FK_POS_CLIE_RELATIONS_POS_CLIE FOREIGN KEY (client_fid) REFERENCES pos_client (client_fid);
ALTER TABLE pos_item_kit ADD CONSTRAINT FK_POS_ITEM_KIT_DETAI_POS_ITEM FOREIGN KEY (kit_item_num) REFERENCES pos_item (item_num);
ALTER TABLE pos_item_kit ADD CONSTRAINT FK_POS_ITEM_KIT_ITEM__POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE pos_item_log ADD CONSTRAINT FK_POS_ITEM_IN_STORE_STOREHOU FOREIGN KEY (out_storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE pos_item_log ADD CONSTRAINT FK_POS_ITEM_OUT_STORE_STOREHOU FOREIGN KEY (in_storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE pos_item_log ADD CONSTRAINT FK_POS_ITEM_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE pos_order ADD CONSTRAINT FK_POS_ORDE_RELATIONS_POS_CLIE FOREIGN KEY (client_fid) REFERENCES pos_client (client_fid);
ALTER TABLE pos_order ADD CONSTRAINT FK_POS_ORDE_RELATIONS_POS_ORDE2 FOREIGN KEY (layaway_order_no) REFERENCES pos_order (order_no);
ALTER TABLE pos_order ADD CONSTRAINT FK_POS_ORDE_RELATIONS_STOREHOU FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE pos_order_detail ADD CONSTRAINT FK_POS_ORDE_RELATIONS_POS_ORDE3 FOREIGN KEY (order_no) REFERENCES pos_order (order_no);
ALTER TABLE pos_order_detail ADD CONSTRAINT FK_POS_ORDE_RELATIONS_POS_ITEM2 FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE pos_order_kit_detail ADD CONSTRAINT FK_POS_ORDE_RELATIONS_POS_ORDE FOREIGN KEY (order_no, order_detail_num) REFERENCES pos_order_detail (order_no, order_detail_num);
ALTER TABLE pos_order_kit_detail ADD CONSTRAINT FK_POS_ORDE_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE pre_settlement ADD CONSTRAINT FK_PRE_SETT_RELATIONS_SUPPLIER FOREIGN KEY (supplier_num) REFERENCES supplier (supplier_num);
ALTER TABLE pre_settlement_detail ADD CONSTRAINT FK_PRE_SETT_RELATIONS_PRE_SETT FOREIGN KEY (pre_settlement_no) REFERENCES pre_settlement (pre_settlement_no);
ALTER TABLE pre_settlement_detail ADD CONSTRAINT FK_PRE_SETT_RELATIONS_SETTLEME FOREIGN KEY (settlement_no) REFERENCES settlement (settlement_no);
ALTER TABLE promotion_quantity_detail ADD CONSTRAINT FK_POLICY_P_RELATIONS_POLICY_P3 FOREIGN KEY (promotion_quantity_no) REFERENCES policy_promotion_quantity (promotion_quantity_no);
ALTER TABLE purchase_order ADD CONSTRAINT FK_PURCHASE_RELATIONS_STOREHOU FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE purchase_order ADD CONSTRAINT FK_PURCHASE_RELATIONS_SUPPLIER FOREIGN KEY (supplier_num) REFERENCES supplier (supplier_num);
ALTER TABLE purchase_order_detail ADD CONSTRAINT FK_PURCHASE_RELATIONS_PURCHASE FOREIGN KEY (purchase_order_fid) REFERENCES purchase_order (purchase_order_fid);
ALTER TABLE purchase_order_detail ADD CONSTRAINT FK_PURCHASE_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE receive_order ADD CONSTRAINT FK_RECEIVE__RELATIONS_SUPPLIER FOREIGN KEY (supplier_num) REFERENCES supplier (supplier_num);
ALTER TABLE receive_order ADD CONSTRAINT FK_RECEIVE__RELATIONS_STOREHOU FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE receive_order ADD CONSTRAINT FK_RECEIVE__RELATIONS_PURCHASE FOREIGN KEY (purchase_order_fid) REFERENCES purchase_order (purchase_order_fid);
ALTER TABLE receive_order_detail ADD CONSTRAINT FK_RECEIVE__RELATIONS_RECEIVE_ FOREIGN KEY (receive_order_fid) REFERENCES receive_order (receive_order_fid);
ALTER TABLE receive_order_detail ADD CONSTRAINT FK_RECEIVE__RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE request_order_detail ADD CONSTRAINT FK_REQUEST__RELATIONS_REQUEST_2 FOREIGN KEY (request_order_fid) REFERENCES request_order (request_order_fid);
ALTER TABLE request_order_detail ADD CONSTRAINT FK_REQUEST__RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE request_order_purchase_order ADD CONSTRAINT FK_REQUEST__RELATIONS_PURCHASE FOREIGN KEY (purchase_order_fid) REFERENCES purchase_order (purchase_order_fid);
ALTER TABLE request_order_purchase_order ADD CONSTRAINT FK_REQUEST__RELATIONS_REQUEST_3 FOREIGN KEY (request_order_fid) REFERENCES request_order (request_order_fid);
ALTER TABLE request_order_t ADD CONSTRAINT FK_REQUEST__RELATIONS_REQUEST_ FOREIGN KEY (request_order_fid) REFERENCES request_order (request_order_fid);
ALTER TABLE request_order_t ADD CONSTRAINT FK_REQUEST__RELATIONS_TRANSFER FOREIGN KEY (out_order_fid) REFERENCES transfer_out_order (out_order_fid);
ALTER TABLE return_order ADD CONSTRAINT FK_RETURN_O_RELATIONS_RECEIVE_ FOREIGN KEY (receive_order_fid) REFERENCES receive_order (receive_order_fid);
ALTER TABLE return_order ADD CONSTRAINT FK_RETURN_O_RELATIONS_SUPPLIER FOREIGN KEY (supplier_num) REFERENCES supplier (supplier_num);
ALTER TABLE return_order ADD CONSTRAINT FK_RETURN_O_RELATIONS_STOREHOU FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE return_order_detail ADD CONSTRAINT FK_RETURN_O_RELATIONS_RETURN_O FOREIGN KEY (return_order_fid) REFERENCES return_order (return_order_fid);
ALTER TABLE return_order_detail ADD CONSTRAINT FK_RETURN_O_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE role_privilege ADD CONSTRAINT FK_ROLE_PRI_RELATIONS_SYSTEM_R FOREIGN KEY (system_role_num) REFERENCES system_role (system_role_num);
ALTER TABLE role_privilege ADD CONSTRAINT FK_ROLE_PRI_RELATIONS_PRIVILEG FOREIGN KEY (privilege_resource_key) REFERENCES privilege_resource (privilege_resource_key);
ALTER TABLE sale_commission ADD CONSTRAINT FK_SALE_COM_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE settlement ADD CONSTRAINT FK_SETTLEME_RELATIONS_SUPPLIER FOREIGN KEY (supplier_num) REFERENCES supplier (supplier_num);
ALTER TABLE settlement_detail ADD CONSTRAINT FK_SETTLEME_RELATIONS_SETTLEME FOREIGN KEY (settlement_no) REFERENCES settlement (settlement_no);
ALTER TABLE settlement_detail ADD CONSTRAINT FK_SETTLEME_RELATIONS_RECEIVE_ FOREIGN KEY (receive_order_fid) REFERENCES receive_order (receive_order_fid);
ALTER TABLE settlement_detail ADD CONSTRAINT FK_SETTLEME_RELATIONS_RETURN_O FOREIGN KEY (return_order_fid) REFERENCES return_order (return_order_fid);
ALTER TABLE shift_table ADD CONSTRAINT FK_SHIFT_TA_RELATIONS_BRANCH FOREIGN KEY (system_book_code, branch_num) REFERENCES branch (system_book_code, branch_num);
ALTER TABLE shift_table_summary ADD CONSTRAINT FK_SHIFT_TA_RELATIONS_ACCOUNT_ FOREIGN KEY (account_bank_num) REFERENCES account_bank (account_bank_num);
ALTER TABLE shift_table_summary ADD CONSTRAINT FK_SHIFT_TA_RELATIONS_SHIFT_TA FOREIGN KEY (system_book_code, branch_num, shift_table_num, shift_table_bizday) REFERENCES shift_table (system_book_code, branch_num, shift_table_num, shift_table_bizday);
ALTER TABLE store_item_client ADD CONSTRAINT FK_STORE_IT_RELATIONS_POS_CLIE FOREIGN KEY (client_fid) REFERENCES pos_client (client_fid);
ALTER TABLE store_item_client ADD CONSTRAINT FK_STORE_IT_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE store_item_serial ADD CONSTRAINT FK_STORE_IT_RELATIONS_STOREHOU FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE store_item_serial ADD CONSTRAINT FK_STORE_IT_RELATIONS_POS_ITEM2 FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE store_item_supplier ADD CONSTRAINT FK_STORE_IT_RELATIONS_POS_ITEM3 FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE store_item_supplier ADD CONSTRAINT FK_STORE_IT_RELATIONS_SUPPLIER FOREIGN KEY (supplier_num) REFERENCES supplier (supplier_num);
ALTER TABLE store_matrix ADD CONSTRAINT FK_STORE_MA_RELATIONS_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE store_matrix_detail ADD CONSTRAINT FK_STORE_MA_RELATIONS_STORE_MA FOREIGN KEY (system_book_code, item_num, branch_num) REFERENCES store_matrix (system_book_code, item_num, branch_num);
ALTER TABLE store_matrix_detail ADD CONSTRAINT FK_STORE_MA_RELATIONS_ITEM_MAT FOREIGN KEY (item_num, item_matrix_num) REFERENCES item_matrix (item_num, item_matrix_num);
ALTER TABLE synch_basic ADD CONSTRAINT FK_SYNCH_BA_RELATIONS_BRANCH FOREIGN KEY (system_book_code, branch_num) REFERENCES branch (system_book_code, branch_num);
ALTER TABLE synch_biz ADD CONSTRAINT FK_SYNCH_BI_RELATIONS_SHIFT_TA FOREIGN KEY (system_book_code, branch_num, shift_table_num, shift_table_bizday) REFERENCES shift_table (system_book_code, branch_num, shift_table_num, shift_table_bizday);
ALTER TABLE synch_log ADD CONSTRAINT FK_SYNCH_LO_RELATIONS_BRANCH FOREIGN KEY (system_book_code, branch_num) REFERENCES branch (system_book_code, branch_num);
ALTER TABLE system_role ADD CONSTRAINT FK_SYSTEM_R_RELATIONS_SYSTEM_B FOREIGN KEY (system_book_code) REFERENCES system_book (system_book_code);
ALTER TABLE tag_along ADD CONSTRAINT FK_TAG_ALON_TAG_ALONG_POS_ITEM2 FOREIGN KEY (tagalong_item_num) REFERENCES pos_item (item_num);
ALTER TABLE tag_along ADD CONSTRAINT FK_TAG_ALON_TAG_ALONG_POS_ITEM FOREIGN KEY (item_num) REFERENCES pos_item (item_num);
ALTER TABLE transfer_in_order ADD CONSTRAINT FK_TRANSFER_RELATIONS_STOREHOU2 FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE transfer_in_order ADD CONSTRAINT FK_TRANSFER_RELATIONS_TRANSFER FOREIGN KEY (out_order_fid) REFERENCES transfer_out_order (out_order_fid);
ALTER TABLE transfer_out_order ADD CONSTRAINT FK_TRANSFER_RELATIONS_STOREHOU FOREIGN KEY (storehouse_num) REFERENCES storehouse (storehouse_num);
ALTER TABLE user_privilege ADD CONSTRAINT FK_USER_PRI_RELATIONS_PRIVILEG FOREIGN KEY (privilege_resource_key) REFERENCES privilege_resource (privilege_resource_key);
ALTER TABLE user_privilege ADD CONSTRAINT FK_USER_PRI_RELATIONS_APP_USER FOREIGN KEY (app_user_num) REFERENCES app_user (app_user_num);
ALTER TABLE user_role ADD CONSTRAINT FK_USER_ROL_RELATIONS_SYSTEM_R FOREIGN KEY (system_role_num) REFERENCES system_role (system_role_num);
ALTER TABLE user_role ADD CONSTRAINT FK_USER_ROL_RELATIONS_APP_USER FOREIGN KEY (app_user_num) REFERENCES app_user (app_user_num);
