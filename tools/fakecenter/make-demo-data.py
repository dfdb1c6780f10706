#!/usr/bin/env python3
"""Writes the demo tenant's data folder (tools/fakecenter/demo) in the tenant server's format.

The folder is checked in; run this again only after changing the lists below. Everything is
fixed (no random numbers), so the output is the same on every run. The passwords are stored as
the central server stores them: AES-128-ECB under the user's key, PKCS#7, upper-case hex
(openssl must be on the PATH).
"""
import json
import os
import subprocess

BOOK = "1001"
BRANCH = 1
HEAD = 99
EDIT_MS = 1765756800000  # a fixed edit time
HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "demo")


def date(ms=EDIT_MS):
    return {"javaClass": "java.util.Date", "time": ms}


def lst(items):
    return {"javaClass": "java.util.ArrayList", "list": items}


def ean13(twelve):
    digits = [int(c) for c in twelve]
    total = sum(d * (3 if i % 2 else 1) for i, d in enumerate(digits))
    return twelve + str((10 - total % 10) % 10)


def encipher(password, hexkey):
    out = subprocess.run(["openssl", "enc", "-aes-128-ecb", "-nosalt", "-K", hexkey],
                         input=password.encode("gbk"), capture_output=True, check=True).stdout
    return out.hex().upper()


# --- categories: 4 parents, 12 sale categories, 25 items each ------------------------------------
PARENTS = [("01", "食品"), ("02", "饮品"), ("03", "生鲜"), ("04", "日用百货")]
CATEGORIES = [
    ("0101", "01", "休闲零食", ["原味薯片", "番茄味薯片", "黄瓜味薯片", "烧烤味薯片", "芝士玉米棒",
                           "海苔卷", "五香瓜子", "焦糖瓜子", "开心果", "腰果", "巴旦木", "碧根果",
                           "夏威夷果", "牛肉干", "猪肉脯", "鱿鱼丝", "辣条", "豆干", "鸭脖",
                           "鸡爪", "苏打饼干", "夹心饼干", "蛋黄派", "巧克力威化", "棉花糖"]),
    ("0102", "01", "粮油调味", ["东北大米", "泰国香米", "高筋面粉", "挂面", "玉米油", "花生油",
                           "菜籽油", "生抽酱油", "老抽酱油", "香醋", "白醋", "精制食盐", "白砂糖",
                           "冰糖", "鸡精", "味精", "蚝油", "料酒", "花椒粉", "辣椒面", "豆瓣酱",
                           "芝麻酱", "番茄酱", "小米", "绿豆"]),
    ("0103", "01", "方便速食", ["红烧牛肉面", "老坛酸菜面", "香辣牛肉面", "海鲜面", "拌面",
                           "米粉", "螺蛳粉", "酸辣粉", "自热火锅", "自热米饭", "速冻水饺",
                           "速冻汤圆", "速冻馄饨", "葱油饼", "手抓饼", "火腿肠", "午餐肉罐头",
                           "八宝粥", "即食燕麦", "芝麻糊", "藕粉", "紫菜汤", "榨菜", "腐乳",
                           "橄榄菜"]),
    ("0201", "02", "饮用水", ["纯净水550ml", "矿泉水550ml", "矿泉水1.5L", "苏打水", "天然泉水",
                          "桶装水", "含气矿泉水", "柠檬味苏打水", "弱碱水", "山泉水4L",
                          "饮用水380ml", "运动饮料", "电解质水", "维生素水", "椰子水",
                          "蜂蜜柚子水", "乌梅汁", "酸梅汤", "凉茶", "菊花茶饮料", "绿茶饮料",
                          "红茶饮料", "乌龙茶饮料", "茉莉花茶饮料", "大麦茶饮料"]),
    ("0202", "02", "碳酸饮料", ["可乐330ml", "可乐500ml", "可乐2L", "雪碧330ml", "雪碧500ml",
                           "橙味汽水", "葡萄味汽水", "荔枝味汽水", "无糖可乐", "姜汁汽水",
                           "冰红茶", "冰绿茶", "沙示汽水", "盐汽水", "白桃味气泡水",
                           "青柠味气泡水", "西柚味气泡水", "草莓味汽水", "菠萝味汽水",
                           "苹果味汽水", "蓝莓味汽水", "山楂汽水", "桂花汽水", "酸梅汽水",
                           "橘子汽水"]),
    ("0203", "02", "乳品", ["纯牛奶250ml", "纯牛奶1L", "高钙牛奶", "低脂牛奶", "原味酸奶",
                        "草莓酸奶", "黄桃酸奶", "老酸奶", "乳酸菌饮料", "早餐奶", "核桃奶",
                        "花生奶", "豆奶", "椰奶", "巧克力牛奶", "香蕉牛奶", "羊奶", "奶酪棒",
                        "黄油", "淡奶油", "炼乳", "奶粉", "燕麦奶", "杏仁奶", "发酵乳"]),
    ("0301", "03", "水果", ["红富士苹果", "黄元帅苹果", "香梨", "雪花梨", "香蕉", "脐橙",
                        "砂糖橘", "柚子", "柠檬", "猕猴桃", "火龙果", "芒果", "菠萝", "哈密瓜",
                        "西瓜", "葡萄", "提子", "草莓", "蓝莓", "樱桃", "桃子", "李子", "石榴",
                        "山竹", "榴莲"]),
    ("0302", "03", "蔬菜", ["大白菜", "小白菜", "菠菜", "生菜", "油麦菜", "芹菜", "韭菜",
                        "西兰花", "花菜", "黄瓜", "西红柿", "茄子", "青椒", "土豆", "胡萝卜",
                        "白萝卜", "洋葱", "大蒜", "生姜", "大葱", "香菜", "冬瓜", "南瓜",
                        "山药", "莲藕"]),
    ("0303", "03", "肉禽蛋", ["猪五花肉", "猪里脊", "猪排骨", "猪蹄", "牛腩", "牛腱子", "羊肉卷",
                          "鸡胸肉", "鸡腿", "鸡翅中", "整鸡", "鸭腿", "鸡蛋", "鸭蛋", "鹌鹑蛋",
                          "咸鸭蛋", "皮蛋", "土鸡蛋", "肉馅", "牛肉馅", "培根", "香肠", "腊肉",
                          "酱牛肉", "卤猪耳"]),
    ("0401", "04", "清洁用品", ["洗衣液", "洗衣粉", "洗衣皂", "洗洁精", "消毒液", "洁厕灵",
                           "玻璃清洁剂", "厨房油污净", "地板清洁剂", "柔顺剂", "衣物除菌液",
                           "抹布", "钢丝球", "百洁布", "垃圾袋", "保鲜袋", "保鲜膜", "一次性手套",
                           "拖把", "扫把", "簸箕", "水桶", "衣架", "晾衣夹", "除湿盒"]),
    ("0402", "04", "个人护理", ["洗发水", "护发素", "沐浴露", "香皂", "洗手液", "牙膏", "牙刷",
                           "漱口水", "牙线", "洗面奶", "面霜", "护手霜", "润唇膏", "防晒霜",
                           "剃须刀", "棉签", "化妆棉", "卫生巾", "湿巾", "纸巾", "卷纸",
                           "抽纸", "手帕纸", "梳子", "发圈"]),
    ("0403", "04", "家居杂货", ["电池5号", "电池7号", "插线板", "灯泡", "打火机", "蜡烛",
                           "雨伞", "拖鞋", "毛巾", "浴巾", "袜子", "口罩", "保温杯", "玻璃杯",
                           "饭盒", "筷子", "勺子", "碗", "盘子", "菜刀", "砧板", "锅铲",
                           "收纳盒", "胶带", "剪刀"]),
]
# weighed categories: fruit and vegetables sell by the kilogram (ten of them below)
WEIGHED = {"0301": [0, 1, 4, 5, 6], "0302": [0, 9, 10, 13, 14]}
# graded items (type 10): one grade each
GRADED = {"0303": [0, 1, 2, 4, 7]}


def category_doc():
    nodes = []
    seq = 1
    for code, name in PARENTS:
        nodes.append((code, name, "", seq))
        seq += 1
    for code, parent, name, _ in CATEGORIES:
        nodes.append((code, name, parent, seq))
        seq += 1
    out = ['<?xml version="1.0" encoding="GBK"?>', "<商品类别列表>"]
    for code, name, parent, seq in nodes:
        out.append(f'  <商品类别 商品类别编码="{code}"><商品类别名称>{name}</商品类别名称>'
                   f'<是否启用>-1</是否启用><商品类别父类编码>{parent}</商品类别父类编码>'
                   f'<商品类别序号>{seq}</商品类别序号></商品类别>')
    out.append("</商品类别列表>")
    return "\n".join(out)


def price_of(num):
    # 1.50 .. 59.90, fixed per item
    return round(1.5 + ((num * 37) % 585) / 10.0, 2)


def items():
    records, matrices, listing = [], [], []
    num = 0
    for cat_code, _, cat_name, names in CATEGORIES:
        for index, name in enumerate(names):
            num += 1
            code = f"{num:05d}" if cat_code not in WEIGHED or index not in WEIGHED[cat_code] \
                else f"{num:05d}"
            price = price_of(num)
            weighed = cat_code in WEIGHED and index in WEIGHED[cat_code]
            graded = cat_code in GRADED and index in GRADED[cat_code]
            barcode = ean13("69" + f"{num:010d}")
            item = {
                "itemNum": num, "systemBookCode": BOOK, "itemCode": code,
                "itemBarcode": barcode, "itemName": name, "itemUnit": "公斤" if weighed else "个",
                "itemType": 10 if graded else 0, "itemCategory": cat_name,
                "itemCategoryCode": cat_code, "itemRegularPrice": price,
                "itemLevel2Price": round(price * 0.95, 2), "itemLevel3Price": round(price * 0.9, 2),
                "itemLevel4Price": round(price * 0.85, 2), "itemMinPrice": round(price * 0.5, 2),
                "itemWeightFlag": weighed, "itemPosChangePriceFlag": True, "itemDelTag": False,
                "itemSaleCeaseFlag": False, "itemPointActived": True, "itemSequence": num,
                "itemLastEditTime": date(), "itemCreateTime": date(),
                "itemBars": lst([{"itemNum": num, "itemBarNum": 1, "systemBookCode": BOOK,
                                  "itemBarCode": barcode, "itemBarRate": 1}]),
            }
            if cat_code in ("0201", "0202") and index < 3:
                # a pack of six under its own barcode
                pack = ean13("69" + f"{num + 500000:010d}")
                item["itemBars"]["list"].append({"itemNum": num, "itemBarNum": 2,
                                                 "systemBookCode": BOOK, "itemBarCode": pack,
                                                 "itemBarRate": 6})
                listing.append((pack, name + "(6瓶装)", round(price * 6, 2)))
            if graded:
                item["posItemGrades"] = lst([{
                    "itemGradeNum": 4294967296 * 1 + num, "itemNum": num, "systemBookCode": BOOK,
                    "itemGradeCode": code + "-1", "itemGradeName": "精选",
                    "itemGradeRegularPrice": round(price * 1.2, 2)}])
            records.append(item)
            matrices.append({"systemBookCode": BOOK, "branchNum": BRANCH, "itemNum": num,
                             "storeMatrixRegularPrice": price,
                             "storeMatrixLastEditTime": date()})
            listing.append((barcode if not weighed else "22" + code + "01000" + "0",
                            name + (" (1公斤)" if weighed else ""), price))
    return records, matrices, listing


def users():
    roles = [("前台销售", 1), ("删除", 2), ("更改数量", 3), ("赠送", 4), ("修改单价", 5),
             ("前台销售练习模式", 6), ("交班", 7), ("消费卡消费", 8), ("前台退货", 9),
             ("整单取消", 10)]
    resources = [{"privilegeResourceKey": key, "privilegeResourceName": name,
                  "privilegeResourceCategory": "POS", "privilegeResourceProduct": "POS",
                  "privilegeResourceQuery": True, "privilegeResourceEdit": True,
                  "privilegeResourceDelete": True, "privilegeResourceAudit": True,
                  "privilegeResourceInvalid": True, "privilegeResourceChangePrice": True,
                  "privilegeResourcePrint": True, "privilegeResourceExport": True,
                  "privilegeResourceParentKey": 0}
                 for name, key in roles]

    def grants(role, keys):
        return lst([{"privilegeResourceKey": key, "systemRoleNum": role, "systemBookCode": BOOK,
                     "roleQuery": True, "roleEdit": True, "roleDelete": True, "roleAudit": True,
                     "roleInvalid": True, "roleChangePrice": True, "rolePrint": True,
                     "roleExport": True} for key in keys])

    cashier_keys = [1, 2, 3, 4, 5, 6, 7, 10]
    system_roles = [
        {"systemRoleNum": 1, "systemBookCode": BOOK, "systemRoleName": "收银员",
         "systemRoleCategory": "前台", "systemRoleDelTag": False,
         "systemRoleLastEditTime": date(), "rolePrivilegeNews": grants(1, cashier_keys)},
        {"systemRoleNum": 2, "systemBookCode": BOOK, "systemRoleName": "店长",
         "systemRoleCategory": "前台", "systemRoleDelTag": False,
         "systemRoleLastEditTime": date(),
         "rolePrivilegeNews": grants(2, [key for _, key in roles])},
    ]
    people = [(1, "1001", "收银员一", "1234", "3F9A2C4B5D6E7F8091A2B3C4D5E6F708", 1),
              (2, "1002", "收银员二", "1234", "0A1B2C3D4E5F60718293A4B5C6D7E8F9", 1),
              (3, "8001", "店长", "8888", "1234567890ABCDEF1234567890ABCDEF", 2)]
    app_users = []
    for num, code, name, password, key, role in people:
        app_users.append({
            "appUserNum": num, "systemBookCode": BOOK, "appUserCode": code,
            "appUserName": name, "appUserPassword": encipher(password, key),
            "appUserPwKey": key, "appUserStateCode": 1, "appUserStateName": "正常",
            "appUserDelTag": False, "appUserProperty": "", "branchNum": BRANCH,
            "appUserCashier": 1, "systemRoleNum": role, "appUserMaxHandDiscount": 100})
    return resources, system_roles, app_users, people


def sale_params():
    return """<?xml version="1.0" encoding="GBK"?>
<零售前台销售参数>
  <CanSaleZeroPriceItem>0</CanSaleZeroPriceItem>
  <CanSaleNoStoreItem>-1</CanSaleNoStoreItem>
  <IsShowTipsForNoStoreItem>0</IsShowTipsForNoStoreItem>
  <PrefixOfWeightItem>22</PrefixOfWeightItem>
  <PrecisionOfWeight>3</PrecisionOfWeight>
  <PrecisionOfMoney>2</PrecisionOfMoney>
  <LengthOfWeight>5</LengthOfWeight>
  <RoundType>四舍五入</RoundType>
  <RoundTo>分</RoundTo>
  <PosSameItemMerge>-1</PosSameItemMerge>
  <AutoFirstItemCreateOrder>0</AutoFirstItemCreateOrder>
  <EnableBranchCloseTime>0</EnableBranchCloseTime>
  <NeedRefBillNo>0</NeedRefBillNo>
  <NeedSaleman>0</NeedSaleman>
</零售前台销售参数>"""


def payment_types():
    return """<?xml version="1.0" encoding="GBK"?>
<零售支付方式参数>
  <PosPaymentType>
    <PaymentTypeCode>01</PaymentTypeCode>
    <PaymentTypeName>现金</PaymentTypeName>
    <PaymentTypeSequence>1</PaymentTypeSequence>
    <EnableEjectCashBox>-1</EnableEjectCashBox>
    <POSPaymentType>-1</POSPaymentType>
    <POSOrderPaymentType>-1</POSOrderPaymentType>
    <POSCardPaymentType>-1</POSCardPaymentType>
    <POSPaymentPosScene><Scene>POS</Scene></POSPaymentPosScene>
  </PosPaymentType>
  <PosPaymentType>
    <PaymentTypeCode>02</PaymentTypeCode>
    <PaymentTypeName>银联卡</PaymentTypeName>
    <PaymentTypeSequence>2</PaymentTypeSequence>
    <POSPaymentType>0</POSPaymentType>
    <POSOrderPaymentType>0</POSOrderPaymentType>
  </PosPaymentType>
  <PosPaymentType>
    <PaymentTypeCode>03</PaymentTypeCode>
    <PaymentTypeName>储值卡</PaymentTypeName>
    <PaymentTypeSequence>3</PaymentTypeSequence>
    <POSPaymentType>0</POSPaymentType>
    <POSOrderPaymentType>0</POSOrderPaymentType>
  </PosPaymentType>
</零售支付方式参数>"""


def write(name, value):
    with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as out:
        json.dump(value, out, ensure_ascii=False, indent=1)
        out.write("\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    write("tenant", {"branchNum": BRANCH})
    write("systemBook", {"systemBookCode": BOOK, "bookName": "演示连锁", "bookActived": True})
    write("systemBooks", [{"systemBookCode": BOOK, "bookName": "演示连锁", "bookActived": True}])
    write("branchs", [
        {"systemBookCode": BOOK, "branchNum": HEAD, "branchCode": "99", "branchName": "总部",
         "branchActived": True, "branchRdc": True},
        {"systemBookCode": BOOK, "branchNum": BRANCH, "branchCode": "01", "branchName": "演示门店",
         "branchActived": True, "branchRdc": False, "branchAddr": "演示路1号",
         "branchPhone": "000-00000000"}])
    write("storehouses", [{"storehouseNum": 1, "systemBookCode": BOOK, "storehouseCode": "01",
                           "storehouseName": "门店仓", "storehouseActived": True,
                           "storehouseDelTag": False, "storehouseCenterTag": False,
                           "branchs": lst([{"systemBookCode": BOOK, "branchNum": BRANCH}])}])
    write("accountBanks", [
        {"accountBankNum": 1, "systemBookCode": BOOK, "accountBankBranchNum": BRANCH,
         "accountBankName": "现金账户", "accountBankEnabled": True, "accountBankCashFlag": True},
        {"accountBankNum": 2, "systemBookCode": BOOK, "accountBankBranchNum": BRANCH,
         "accountBankName": "银行账户", "accountBankEnabled": True, "accountBankCashFlag": False}])
    resources, roles, app_users, people = users()
    write("privilegeResourceNews", resources)
    write("systemRoles", roles)
    write("appUsers", app_users)
    records, matrices, listing = items()
    write("posItems", records)
    write("storeMatrixs", matrices)
    write("bookResources", [
        {"systemBookCode": BOOK, "bookResourceName": "商品类别", "bookResourceParam": category_doc()},
        {"systemBookCode": BOOK, "bookResourceName": "零售前台销售参数",
         "bookResourceParam": sale_params()},
        {"systemBookCode": BOOK, "bookResourceName": "零售支付方式参数",
         "bookResourceParam": payment_types()}])
    # the terminal id stays empty: fakecenter --demo fills in the computer it runs on
    write("posMachines", [{"systemBookCode": BOOK, "branchNum": BRANCH, "posMachineNum": 1,
                           "posMachineName": "收银机1", "storehouseNum": 1,
                           "posMachineSequence": 1, "posMachineEnabled": True,
                           "posMachineTerminalId": ""}])
    with open(os.path.join(HERE, "demo", "README.txt"), "w", encoding="utf-8") as out:
        out.write("演示租户 1001，门店 1 \"演示门店\"。用户（编码/密码）：\n")
        for _, code, name, password, _, _ in people:
            out.write(f"  {code} / {password}  {name}\n")
        out.write("条码（名称，单价）：\n")
        for barcode, name, price in listing[:40]:
            out.write(f"  {barcode}  {name}  {price:.2f}\n")


if __name__ == "__main__":
    main()
