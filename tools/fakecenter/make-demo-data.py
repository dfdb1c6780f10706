#!/usr/bin/env python3
"""Writes the demo tenant's data folder (tools/fakecenter/demo) in the tenant server's format.

The folder is checked in; run this again only after changing the lists below. Everything is
fixed (no random numbers), so the output is the same on every run. The passwords are stored as
the central server stores them: AES-128-ECB under the user's key, PKCS#7, lower-case hex
(openssl must be on the PATH).
"""
import json
import os
import struct
import subprocess
import zlib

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
    return out.hex()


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


KIT_PRICE = 29.90
# Three sparkling waters new in the range: their records carry no creation time, so the demo
# centre gives them the time it starts and the lock screen's reminder lists them as new items
# (for the ItemNewBoundDay days of the item parameters).
NEW_ITEMS = (115, 116, 117)
ITEM_NEW_BOUND_DAYS = 7
KIT_PARTS = [(1, 2), (2, 1), (3, 1)]
# Two items stocked by lot (cost method "手工指定": each lot with its number and production date)
# that the store makes itself with "组合拆分": a nut box assembled from one each of 开心果, 腰果
# and 巴旦木 (item type 6, "组合"), and a big bag of mixed nuts split into two of each (item type
# 7, "拆分"). Their stock in the storehouse is held in the lots listed (number, production date,
# amount), which add up to the item's stock.
LOT_ITEMS = [
    (6, "坚果礼盒", 88.00, [(9, 1), (10, 1), (11, 1)],
     [("JG20251201", EDIT_MS - 14 * 86400000, 12.0), ("JG20251210", EDIT_MS - 5 * 86400000, 7.0)]),
    (7, "混合坚果大包", 158.00, [(9, 2), (10, 2), (11, 2)],
     [("HH20251120", EDIT_MS - 25 * 86400000, 20.0), ("HH20251205", EDIT_MS - 10 * 86400000, 6.0)]),
]


# The search code of an item name, as the centre keeps it ("storeItemPinyin"): the initial of
# each character's pinyin, ASCII upper-cased. The GB2312 level-1 characters stand in pinyin
# order, so a code range gives the initial; the few level-2 characters of the names are listed.
PINYIN_RANGES = [(0xB0A1, "A"), (0xB0C5, "B"), (0xB2C1, "C"), (0xB4EE, "D"), (0xB6EA, "E"),
                 (0xB7A2, "F"), (0xB8C1, "G"), (0xB9FE, "H"), (0xBBF7, "J"), (0xBFA6, "K"),
                 (0xC0AC, "L"), (0xC2E8, "M"), (0xC4C3, "N"), (0xC5B6, "O"), (0xC5BE, "P"),
                 (0xC6DA, "Q"), (0xC8BB, "R"), (0xC8F6, "S"), (0xCBFA, "T"), (0xCDDA, "W"),
                 (0xCEF4, "X"), (0xD1B9, "Y"), (0xD4D1, "Z")]
PINYIN_RARE = {"柚": "Y", "楂": "Z", "榄": "L", "橄": "G", "橘": "J", "沐": "M", "猕": "M",
               "簸": "B", "腩": "N", "腱": "J", "茉": "M", "莓": "M", "蚝": "H", "蛳": "S",
               "饨": "T", "馄": "H", "鱿": "Y", "鹌": "A", "鹑": "C"}


def pinyin_initials(name):
    out = ""
    for ch in name:
        if ord(ch) < 128:
            out += ch.upper()
        elif ch in PINYIN_RARE:
            out += PINYIN_RARE[ch]
        else:
            code = int.from_bytes(ch.encode("gbk"), "big")
            if not 0xB0A1 <= code <= 0xD7F9:
                raise ValueError(f"no pinyin initial for {ch}")
            out += [letter for start, letter in PINYIN_RANGES if code >= start][-1]
    return out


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
            # a weighed item's barcode is the scale prefix and its code: the scale's label adds
            # the weight and a check digit, and the till reads the item back by those seven
            barcode = "22" + code if weighed else ean13("69" + f"{num:010d}")
            item = {
                "itemNum": num, "systemBookCode": BOOK, "itemCode": code,
                "itemBarcode": barcode, "itemName": name, "storeItemPinyin": pinyin_initials(name),
                "itemUnit": "公斤" if weighed else "个",
                "itemType": 10 if graded else 0, "itemCategory": cat_name,
                "itemCategoryCode": cat_code, "itemRegularPrice": price,
                "itemLevel2Price": round(price * 0.95, 2), "itemLevel3Price": round(price * 0.9, 2),
                "itemLevel4Price": round(price * 0.85, 2), "itemMinPrice": round(price * 0.5, 2),
                "itemWeightFlag": weighed, "itemPosChangePriceFlag": True, "itemPriceTagFlag": True,
                "itemCostMode": "加权平均法",
                "itemDelTag": False,
                "itemSaleCeaseFlag": False, "itemPointActived": True, "itemSequence": num,
                "itemLastEditTime": date(), "itemCreateTime": date(),
                "itemBars": lst([{"itemNum": num, "itemBarNum": 1, "systemBookCode": BOOK,
                                  "itemBarCode": barcode, "itemBarRate": 1}]),
            }
            if num in NEW_ITEMS:
                del item["itemCreateTime"]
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
            if num == len(CATEGORIES) * 25:
                # the matrix item: its colour and size as the item's extensions
                item["posItemMatrix"] = {"itemNum": num, "systemBookCode": BOOK,
                                         "itemExtend1": "蓝色", "itemExtend2": "大号"}
            records.append(item)
            matrices.append({"systemBookCode": BOOK, "branchNum": BRANCH, "itemNum": num,
                             "storeMatrixRegularPrice": price,
                             "storeMatrixLastEditTime": date()})
            listing.append((barcode if not weighed else "22" + code + "01000" + "0",
                            name + (" (1公斤)" if weighed else ""), price))
    def made_item(name, item_type, price, parts, **extra):
        """An item the store makes of others (its kit of (item, amount) parts), after the rest."""
        num = len(records) + 1
        barcode = ean13("69" + f"{num:010d}")
        made = dict(records[0])
        made.update({"itemNum": num, "itemCode": f"{num:05d}", "itemBarcode": barcode, "itemName": name,
                     "storeItemPinyin": pinyin_initials(name), "itemType": item_type, **extra,
                     "itemRegularPrice": price, "itemLevel2Price": round(price * 0.95, 2),
                     "itemLevel3Price": round(price * 0.9, 2), "itemLevel4Price": round(price * 0.85, 2),
                     "itemMinPrice": round(price * 0.5, 2), "itemSequence": num,
                     "itemBars": lst([{"itemNum": num, "itemBarNum": 1, "systemBookCode": BOOK,
                                       "itemBarCode": barcode, "itemBarRate": 1}]),
                     "posItemKits": lst([{"itemNum": num, "kitItemNum": part, "posItemKitAmount": amount,
                                          "posItemKitItemMatrixNum": 0, "systemBookCode": BOOK,
                                          "posItemAmountUnFixed": False} for part, amount in parts])})
        records.append(made)
        matrices.append({"systemBookCode": BOOK, "branchNum": BRANCH, "itemNum": num,
                         "storeMatrixRegularPrice": price, "storeMatrixLastEditTime": date()})
        return barcode

    # the kit: a snack box of two 原味薯片, a 番茄味薯片 and a 黄瓜味薯片, sold as one item (item
    # type 4)
    listing.insert(0, (made_item("零食大礼包", 4, KIT_PRICE, KIT_PARTS), "零食大礼包（组合）", KIT_PRICE))
    # the items stocked by lot that "组合拆分" assembles (type 6) or splits (type 7)
    for item_type, name, price, parts, _ in LOT_ITEMS:
        made_item(name, item_type, price, parts, itemCostMode="手工指定")
    return records, matrices, listing


# --- users and rights ----------------------------------------------------------------------------
# Every right the till asks for, spelled as it asks. The cashiers hold the everyday ones; the
# manager holds them all, so that a cashier's refused right offers the manager's temporary
# authorisation (EnableUserAuthorization in the sale parameters).
CASHIER_RIGHTS = [
    "前台销售", "前台销售练习模式", "删除", "修改数量", "赠送", "挂单", "打开钱箱", "交易查询",
    "重打帐单", "交班打印", "收银对帐", "支付类型查询", "打印对账单", "收银界面允许会员录入",
    "消费卡消费", "发卡", "消费卡存款", "续卡", "积分兑换", "积分转储值", "签单", "不记名券",
    "前台在线订单", "库存查询", "前台价签打印", "盘点单新增", "包装打印", "次卡兑换",
    "POS挂失/解挂", "POS换卡", "POS修改卡信息", "其他收支", "实时营业统计", "客户订单查看",
    "兑换充值券", "老会员转卡", "整单删除",
]
MANAGER_RIGHTS = [
    "修改单价", "经理折扣", "反结帐", "退货", "修改数量数量改小", "前台系统设置",
    "商品成本价格查看", "商品毛利查看", "库存调整", "差异处理", "修改存款金额", "消费卡反存款",
    "有单反储值", "转全现金退款", "会员卡回收", "回收并初始化", "初始化卡", "修改卡类型",
    "修改卡密码", "修改会员生日", "列定制", "终端商品设置", "AI上新", "AI学习结果上传", "商品档案",
    "组合拆分", "内部申请单", "条码秤模式", "重打交班报表", "打印交班汇总报表",
]
FIRST_RIGHT_KEY = 101


def users():
    roles = [(name, FIRST_RIGHT_KEY + n) for n, name in enumerate(CASHIER_RIGHTS + MANAGER_RIGHTS)]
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

    cashier_keys = [key for name, key in roles if name in CASHIER_RIGHTS]
    system_roles = [
        {"systemRoleNum": 1, "systemBookCode": BOOK, "systemRoleName": "收银员",
         "systemRoleCategory": "前台", "systemRoleDelTag": False,
         "systemRoleLastEditTime": date(), "rolePrivilegeNews": grants(1, cashier_keys)},
        {"systemRoleNum": 2, "systemBookCode": BOOK, "systemRoleName": "店长",
         "systemRoleCategory": "前台", "systemRoleDelTag": False,
         "systemRoleLastEditTime": date(),
         "rolePrivilegeNews": grants(2, [key for _, key in roles])},
    ]
    # the hand discount is a factor: 0.9 lets a cashier take a price down to 90 %
    people = [(1, "1001", "收银员一", "1234", "3F9A2C4B5D6E7F8091A2B3C4D5E6F708", 1, 0.9),
              (2, "1002", "收银员二", "1234", "0A1B2C3D4E5F60718293A4B5C6D7E8F9", 1, 0.9),
              (3, "8001", "店长", "8888", "1234567890ABCDEF1234567890ABCDEF", 2, 0.7)]
    app_users = []
    for num, code, name, password, key, role, discount in people:
        app_users.append({
            "appUserNum": num, "systemBookCode": BOOK, "appUserCode": code,
            "appUserName": name, "appUserPassword": encipher(password, key),
            "appUserPwKey": key, "appUserStateCode": 1, "appUserStateName": "正常",
            "appUserDelTag": False, "appUserProperty": "", "branchNum": BRANCH,
            "appUserCashier": 1, "systemRoleNum": role, "appUserMaxHandDiscount": discount})
    return resources, system_roles, app_users, [p[:6] for p in people]


def item_params():
    # how long an item counts as new (the lock screen's and the price tags' new items), and one
    # price tag a line unless the cashier asks for more
    return f"""<?xml version="1.0" encoding="GBK"?>
<商品项目参数>
  <SupportStandard>-1</SupportStandard>
  <Supportkit>-1</Supportkit>
  <ItemNewBoundDay>{ITEM_NEW_BOUND_DAYS}</ItemNewBoundDay>
  <PriceTagCopyDefaultValue>1</PriceTagCopyDefaultValue>
</商品项目参数>"""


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
  <ChooseBarType>2</ChooseBarType>
  <RoundType>四舍五入</RoundType>
  <RoundTo>分</RoundTo>
  <PosSameItemMerge>-1</PosSameItemMerge>
  <AutoFirstItemCreateOrder>0</AutoFirstItemCreateOrder>
  <EnableBranchCloseTime>0</EnableBranchCloseTime>
  <NeedRefBillNo>0</NeedRefBillNo>
  <NeedSaleman>0</NeedSaleman>
  <EnableUserAuthorization>-1</EnableUserAuthorization>
  <CancelItemNeedNote>-1</CancelItemNeedNote>
  <ShiftEndNeedInputActualCash>-1</ShiftEndNeedInputActualCash>
</零售前台销售参数>"""


# The tenders: cash (it opens the drawer and pays cash in/out), the bank card on the terminal,
# the stored-value card, WeChat and Alipay through the aggregated payment, a paper voucher
# the cashier types in, a member's points turned into money at the member centre, and the
# signed credit of a client the sale was made to ("签单", booked to the client's account).
TENDERS = [("01", "现金", True), ("02", "银联卡", False), ("03", "储值卡", False),
           ("04", "微信支付", False), ("05", "支付宝", False), ("06", "代金券", False),
           ("07", "积分消费", False), ("08", "签单", False)]
# the demo merchant at the aggregated payment service
ALLPAY_APP_ID = "demo-app"
ALLPAY_SECRET = "0123456789abcdef0123456789abcdef"


def payment_types():
    rows = []
    for seq, (code, name, cash) in enumerate(TENDERS, start=1):
        extra = ("    <EnableEjectCashBox>-1</EnableEjectCashBox>\n"
                 "    <AllowOtherExpenses>-1</AllowOtherExpenses>\n") if cash else ""
        rows.append(f"""  <PosPaymentType>
    <PaymentTypeCode>{code}</PaymentTypeCode>
    <PaymentTypeName>{name}</PaymentTypeName>
    <PaymentTypeSequence>{seq}</PaymentTypeSequence>
{extra}    <POSPaymentType>-1</POSPaymentType>
    <POSOrderPaymentType>-1</POSOrderPaymentType>
    <POSCardPaymentType>{"-1" if name in ("现金", "银联卡", "微信支付", "支付宝") else "0"}</POSCardPaymentType>
    <POSPaymentPosScene><Scene>POS</Scene></POSPaymentPosScene>
  </PosPaymentType>""")
    return ('<?xml version="1.0" encoding="GBK"?>\n<零售支付方式参数>\n' + "\n".join(rows)
            + "\n</零售支付方式参数>")


def allpay_param():
    return ('<?xml version="1.0" encoding="GBK"?>\n<支付聚合><AppID>' + ALLPAY_APP_ID
            + "</AppID><Secret>" + ALLPAY_SECRET + "</Secret></支付聚合>")


STATE = {"javaClass": "com.tarvik.module.origin.export.State", "stateCode": 3, "stateName": "已审核"}
DAY_MS = 86400000
FROM_MS = 1735689600000   # 2025-01-01
TO_MS = 4102358400000     # 2099-12-31


def week(prefix, day_key="Friday"):
    names = ["Mon", "Tues", "Wed", "Thurs", day_key, "Sat", "Sun"]
    return {f"{prefix}{name}Actived": True for name in names}


def promotions():
    """The demo's promotions: none of them prices the README's first items (1 to 3 are sold in
    the first sale of the README), so that sale stays at its listed prices."""
    def special(no, name, extra, details):
        head = {"policyPromotionNo": no, "systemBookCode": BOOK, "policyPromotionName": name,
                "policyPromotionDateFrom": date(FROM_MS), "policyPromotionDateTo": date(TO_MS),
                "policyPromotionTimeFrom": date(EDIT_MS), "policyPromotionTimeTo": date(EDIT_MS + DAY_MS - 1000),
                "policyPromotionAppliedBranch": str(BRANCH), "policyPromotionAppliedBranchNums": str(BRANCH),
                "state": STATE, "branchNum": HEAD, "policyPromotionCategory": "促销特价",
                "policyPromotionType": 0, "policyPromotionAll": False, "policyPromotionCardOnly": False,
                "policyPromotionDiscount": 0, "policyPromotionLastEditTime": date(),
                "policyPromotionCreateTime": date(), "policyPromotionAuditTime": date(),
                "policyPromotionCreator": "店长", "policyPromotionAuditor": "店长"}
        head.update(week("policyPromotion"))
        head.update(extra)
        lines = [{"policyPromotionNo": no, "policyPromotionDetailNum": n + 1, "itemNum": item,
                  "policyPromotionDetailStdPrice": price_of(item), "policyPromotionDetailSpecialPrice": price,
                  "policyPromotionDetailBillLimit": limit, "policyPromotionDetailPolicyLimit": 0,
                  "itemGradeNum": 0, "policyPromotionDetailCancel": False}
                 for n, (item, price, limit) in enumerate(details)]
        return head, lines

    heads, details = [], []
    for head, lines in (
            # two item special prices
            special("CX0001", "零食特价", {}, [(10, 30.00, 0), (11, 36.00, 0)]),
            # a rate of a category with a daily window (10:00 to 14:00)
            special("CX0002", "速食午间九折", {"policyPromotionItemCategory": "0103",
                                          "policyPromotionDiscount": 0.9,
                                          "policyPromotionTimeFrom": date(EDIT_MS + 10 * 3600000),
                                          "policyPromotionTimeTo": date(EDIT_MS + 14 * 3600000)}, []),
            # a detail limited per bill
            special("CX0003", "每单限购两件", {}, [(12, 40.00, 2)]),
            # members only
            special("CX0004", "会员特价", {"policyPromotionCardOnly": True}, [(13, 45.00, 0)])):
        heads.append(head)
        details.extend(lines)

    quantity = {"promotionQuantityNo": "CL0001", "systemBookCode": BOOK, "promotionQuantityName": "满三件特价",
                "promotionQuantityDateFrom": date(FROM_MS), "promotionQuantityDateTo": date(TO_MS),
                "promotionQuantityTimeFrom": date(EDIT_MS),
                "promotionQuantityTimeTo": date(EDIT_MS + DAY_MS - 1000),
                "promotionQuantityAppliedBranch": str(BRANCH), "promotionQuantityAppliedBranchNums": str(BRANCH),
                "state": STATE, "branchNum": HEAD, "promotionQuantityType": "超量特价",
                "promotionQuantityCardOnly": False, "promotionQuantityMinAmount": 3,
                "promotionQuantityLastEditTime": date(),
                "policyPromotionQuantityDetails": lst([
                    {"promotionQuantityNo": "CL0001", "promotionQuantityDetailNum": 1, "itemNum": 14,
                     "promotionQuantityDetailStdPrice": price_of(14),
                     "promotionQuantityDetailSpecialPrice": 48.00,
                     "promotionQuantityDetailMinAmount": 3, "itemGradeNum": 0,
                     "promotionQuantityDetailCancel": False}])}
    quantity.update(week("promotionQuantity"))
    money = {"promotionMoneyNo": "MJ0001", "systemBookCode": BOOK, "promotionMoneyName": "满100元加购",
             "promotionMoneyDateFrom": date(FROM_MS), "promotionMoneyDateTo": date(TO_MS),
             "promotionMoneyTimeFrom": date(EDIT_MS), "promotionMoneyTimeTo": date(EDIT_MS + DAY_MS - 1000),
             "promotionMoneyBillMoney": 100, "promotionMoneyAppliedBranch": str(BRANCH),
             "promotionMoneyAppliedBranchNums": str(BRANCH), "state": STATE, "branchNum": HEAD,
             "promotionMoneyCardOnly": False, "promotionMoneyLastEditTime": date(),
             "policyPromotionMoneyDetails": lst([
                 {"promotionMoneyNo": "MJ0001", "promotionMoneyDetailNum": 1, "itemNum": 15,
                  "promotionMoneyDetailSpecialPrice": 1.00, "promotionMoneyDetailAmountLimit": 1,
                  "itemGradeNum": 0, "policyPromotionMoneyDetailCancel": False}])}
    money.update(week("promotionMoney"))
    return heads, details, [quantity], [money]


def labels():
    names = [("L01", "新品", 1), ("L02", "热卖", 2)]
    heads = [{"systemBookCode": BOOK, "itemLabelNum": num, "itemLabelName": name, "posType": 1,
              "posCorner": 1, "posCornerContent": name, "sequence": seq, "posBranchNums": str(BRANCH)}
             for num, name, seq in names]
    items = [{"systemBookCode": BOOK, "itemLabelNum": "L01", "itemNum": n} for n in (16, 17, 18)]
    items += [{"systemBookCode": BOOK, "itemLabelNum": "L02", "itemNum": n} for n in (19, 20)]
    branch_items = [{"systemBookCode": BOOK, "itemLabelNum": i["itemLabelNum"], "itemNum": i["itemNum"],
                     "branchNum": BRANCH} for i in items]
    return heads, items, branch_items


# The sale screen's main sequence: entries 1 to 12 are the screen's own keys, 13 to 32 the keys of
# the "其他" panel, the rest are reached by their shortcuts. The keys are those the till's own
# layout page gives; a single character is typed into the input box.
MAIN_ACTIONS = [
    ("结算", "F2"), ("现金结算", "+"), ("卡结算", "-"), ("挂单", "F3"), ("整单取消", "F10"),
    ("会员卡", "c"), ("商品查询", "Alt+4"), ("交易查询", "F9"), ("反结帐", "F11"), ("消费券", "F4"),
    ("销售员", "Alt+5"), ("其他", ""),
    ("前台发卡", "F5"), ("卡存款", "F6"), ("卡查询", "F7"), ("选择客户", ""), ("挂失/换卡", ""),
    ("卡初始化", ""), ("卡回收", ""), ("续卡", ""), ("积分兑换", ""), ("打开钱箱", ""),
    ("其他收支", ""), ("商品券核销", ""), ("价签打印", ""), ("下传条码秤", ""), ("组合拆分", ""),
    ("生成内部申请单", ""), ("商品盘点", ""), ("在线订单", ""), ("库存查询", "Alt+6"),
    ("实时营业统计", "Alt+7"),
    ("会员卡读券", "t"), ("条码秤模式", "Ctrl+1"), ("整单备注", "Ctrl+2"), ("包装打印", "Ctrl+3"),
    ("设置终端商品", "Ctrl+4"), ("积分转储值", "Ctrl+5"), ("次卡兑换", "Ctrl+6"),
    ("次卡购买", "Ctrl+7"), ("兑奖", "Ctrl+8"), ("修改卡信息", "Ctrl+9"), ("未扣款查询", "Ctrl+0"),
    ("电子券", "Alt+8"),
]
LINE_ACTIONS = [("删除", "u"), ("赠送", "s"), ("退货", "a"), ("更改数量", "*"), ("修改单价", "w"),
                ("去皮", ""), ("归零", ""), ("重称", ""), ("累加", "")]


def touch_layout():
    """The sale screen's layout of the demo branch (the rest of the layout keeps the till's
    defaults)."""
    def bar(element, actions):
        rows = "".join(f'<ActionSequence ActionName="{name}" ActionOrder="{n + 1}" ActionShortCut="{key}"/>'
                       for n, (name, key) in enumerate(actions))
        return f"<{element}>{rows}</{element}>"

    return ('<?xml version="1.0" encoding="GBK"?>\n<TouchFormStyle>'
            "<CategoryColor>clRed</CategoryColor><PosItemColor>clBlack</PosItemColor>"
            "<ShowPosOrderInfo>-1</ShowPosOrderInfo><ShowStandardPrice>-1</ShowStandardPrice>"
            "<CategoryHeigh>75</CategoryHeigh><PosItemHeigh>75</PosItemHeigh>"
            + bar("ActionSequences", MAIN_ACTIONS) + bar("DetailActionSequenceList", LINE_ACTIONS)
            + "</TouchFormStyle>")


def oms_orders():
    """The online-order platform's demo orders: a pick-up order waiting in the shop (its pick-up
    code "me100001", print code "12345") and a delivery order to send. No creation time: the
    platform's hour windows keep them whatever the day."""
    def item(item_id, num, title, count, price):
        return {"id": item_id, "kiv_item_id": str(num), "num": count, "title": title,
                "spec_name": "null", "extra_service": "null", "total_kiv_num": count,
                "price": price, "std_price": price, "total_fee": round(price * count, 2),
                "payment": round(price * count, 2), "real_payment": round(price * count, 2),
                "raw_money": round(price * count, 2)}
    common = {"platform": 58, "platform_str": "美团", "refund_status": 4, "kiv_store_id": BRANCH,
              "allowed_branch_nums": "", "share_code": "null", "title": "null",
              "verify_user_info": "null", "all_notifies": [], "discount_infos": []}
    return [
        dict(common, id="OMS-1001", display_order_id="me100001", deliverable=True, print_id="12345", seq="1",
             shipping_type=2, status=18, receiver_name="王先生", receiver_phone="13800000001",
             payment=10.4, total_fee=10.4, raw_money=10.4, order_items=[item(1, 1, "原味薯片", 2, 5.2)]),
        dict(common, id="OMS-2002", display_order_id="we200002", deliverable=True, seq="2", shipping_type=3, status=13,
             receiver_name="李女士", receiver_phone="13800000002", receiver_address="演示路1号",
             payment=8.9, total_fee=8.9, raw_money=8.9, expected_delivery_time="null",
             order_items=[item(2, 2, "番茄味薯片", 1, 8.9)]),
    ]


# The member centre's members, each with a stored-value card that holds money and points; the
# card ledger of the demo centre books their deposits and payments.
MEMBERS = [
    # customer id, name, phone, level, points, card number, printed number, balance
    (5001, "张晓明", "13900000001", 3, 860, 5001, "8800000001", 200.00),
    (5002, "李红", "13900000002", 4, 120, 5002, "8800000002", 35.50),
]
LEVELS = [("3", "银卡", 1), ("4", "金卡", 2)]

# The points of a sale, as a tenant that gives points sets them: each member level's offline terms
# (the members' price level 2 of the stored-value card, no payment type left out) name the point
# rule "消费积分", one point for every whole yuan paid; and the member centre turns points into
# money at the payment ("积分消费") at 100 points a yuan.
POINT_RULE = {"ruleId": 1, "ruleName": "消费积分", "ruleType": "消费积分", "ruleMoney": 1.0, "ruleValue": 1}
POINTS_PER_YUAN = 100


# The levels' members' prices are their price level's; "折扣价" with a factor of 1.0 takes nothing
# more off (a level without a discount type is logged as an error at every download).
def vip_levels():
    return [{"id": int(level), "systemBookCode": BOOK, "discountType": "折扣价", "priceLevel": 2,
             "priceDiscount": 1.0, "birthDiscount": 1.0, "birthDiscountLevel": 0, "ruleId": POINT_RULE["ruleId"],
             "paymentTypes": ""} for level, _, _ in LEVELS]


def point_rules():
    return [dict(POINT_RULE, systemBookCode=BOOK, ruleCreator="店长", ruleCreateTime=date(),
                 ruleLastEditor="店长", ruleLastEditTime=date(), enableBirthdayPoint=False,
                 birthdayPointValue=0, discountItemNoPoint=False, ruleContent="", paymentTypes="",
                 enableItemPointFlag=False, manualChangedNoPoint=False, mgrDiscountNoPoint=False,
                 couponNoPoint=False)]


# The partner chain's stored card (Zinnow), as a tenant of the chain configures it: a member's
# card known to the chain by its payment code (the chain's phone-member prefix "96", the till's
# setting ChainCardPhonePrefix that scripts/run writes, and ten digits) and its phone, holding
# 100.00 at the chain.
ZINNOW_CARDS = [{"id": "QZ00000001", "code": "960000000001", "phone": "13900000009", "balance": 100.00}]


# The card programme: the card parameters at their defaults but two (no reminder of a member's
# coupons: the demo members hold none; a member found by phone needs no text-message code, as a
# tenant without a text-message service sets it) and two card types, the stored-value
# member card selling at the members' price level 2 (95 %) and a points card. A card issued at
# the till runs for the type's days from the day of issue.
# A renewal ("续卡") and a replacement ("换卡", "补卡") cost the card type's fee, as a tenant that
# charges for them sets it; the card parameters' defaults stand for a card of an unknown type.
CARD_TYPES = [(1, "储值会员卡", 2, True, 365, 20.00, 10.00), (2, "积分会员卡", 1, False, 365, 10.00, 5.00)]
# The partner chain's card: the card type the till gives a chain member's card (99), good without
# a deadline in every branch of the chain (its cards are shared between the branches, the member
# centre's "CRM会员参数"); it is the chain's card, never one the tenant issues or fills.
CHAIN_CARD_TYPE = (99, "Zinnow储值卡")
DEFAULT_RENEWAL_FEE = 20.00
DEFAULT_REPLACEMENT_FEE = 10.00


def card_params():
    return ('<?xml version="1.0" encoding="GBK"?>\n<消费卡参数><PosRemindCoupon>0</PosRemindCoupon>'
            "<InputPhoneNeedSmsCheck>0</InputPhoneNeedSmsCheck>"
            f"<默认续卡费用>{DEFAULT_RENEWAL_FEE:.2f}</默认续卡费用><是否可更改续卡费用>0</是否可更改续卡费用>"
            f"<默认换卡费用>{DEFAULT_REPLACEMENT_FEE:.2f}</默认换卡费用><是否可更改换卡费用>0</是否可更改换卡费用>"
            "</消费卡参数>")


def card_types():
    rows = "".join(f'<消费卡类型 编号="{code}"><名称>{name}</名称><是否启用>-1</是否启用>'
                   f'<消费折扣价格级别>{level}</消费折扣价格级别>'
                   f'<支持储值>{"-1" if deposit else "0"}</支持储值><支持积分>-1</支持积分>'
                   f'<默认有效日期>{days}</默认有效日期>'
                   f'<默认续卡费用>{renewal:.2f}</默认续卡费用><默认换卡费用>{replacement:.2f}</默认换卡费用></消费卡类型>'
                   for code, name, level, deposit, days, renewal, replacement in CARD_TYPES)
    rows += (f'<消费卡类型 编号="{CHAIN_CARD_TYPE[0]}"><名称>{CHAIN_CARD_TYPE[1]}</名称><是否启用>-1</是否启用>'
             '<消费折扣价格级别>1</消费折扣价格级别><支持储值>0</支持储值><支持积分>0</支持积分>'
             '<永久有效期>-1</永久有效期></消费卡类型>')
    return '<?xml version="1.0" encoding="GBK"?>\n<消费卡类型列表>' + rows + "</消费卡类型列表>"


def members():
    out = []
    for customer, name, phone, level, points, num, printed, balance in MEMBERS:
        card = {"cardUserNum": num, "systemBookCode": BOOK, "cardUserPrintedNum": printed,
                "cardUserPhysicalNum": printed, "cardUserPhone": phone, "cardUserCustName": name,
                "cardUserCardType": 1, "cardUserCardTypeName": "储值会员卡",
                "cardUserEnrollShop": BRANCH, "cardUserDate": date(), "cardUserDeadline": date(TO_MS),
                "customerId": str(customer), "cardUserPassword": "",
                "state": {"stateCode": 3, "stateName": "初始化|启用"},
                "cardBalance": {"cardBalanceMoney": balance, "cardBalancePoint": points}}
        out.append({"customerId": customer, "name": name, "phone": phone, "level": level,
                    "point": points, "cardUser": card, "cardUsers": lst([card])})
    return out


# The back office's lists a till sells with: the salesmen, the clients who sign for their
# purchases (签单), and the cash in/out items of "其他收支".
SALESMEN = [(1, "S01", "王销售"), (2, "S02", "赵销售")]
CLIENTS = [("C0001", "K01", "演示超市配送中心", "13700000001"), ("C0002", "K02", "演示食堂", "13700000002")]
FEE_ITEMS = [("01", "零钱备用金", True), ("02", "办公用品", False), ("03", "快递费", False)]


def employees():
    return [{"systemBookCode": BOOK, "branchNum": BRANCH, "employeeNum": num, "employeeCode": code,
             "employeeName": name, "employeeKind": "销售员", "employeeActived": True,
             "employeeDelTag": False}
            for num, code, name in SALESMEN]


# The client who buys on signed credit ("签单"): a credit limit of 2,000.00 (the till's
# "信用额度"), settled monthly, and 356.80 signed and not yet settled (the centre's "unClearData",
# the credit dialog's "累计签单").
CREDIT_CLIENT = ("C0003", "K03", "演示签单客户", "13700000003", 2000.00, 356.80)


def clients():
    rows = [{"systemBookCode": BOOK, "clientFid": fid, "clientCode": code, "clientName": name,
             "clientPhone": phone, "clientMobile": phone, "clientType": "企业",
             "clientCreditEnable": True, "clientActived": True, "clientDelTag": False,
             "clientSettlementType": "月结", "clientPriceLevel": 1}
            for fid, code, name, phone in CLIENTS]
    fid, code, name, phone, limit, _ = CREDIT_CLIENT
    rows.append({"systemBookCode": BOOK, "clientFid": fid, "clientCode": code, "clientName": name,
                 "clientPinyin": pinyin_initials(name),
                 "clientPhone": phone, "clientMobile": phone, "clientType": "企业",
                 "clientCreditEnable": True, "clientCreditLimit": limit, "clientBalance": limit,
                 "clientActived": True, "clientDelTag": False, "clientSettlementType": "月结",
                 "clientPriceLevel": 1})
    return rows


def unsettled_credit():
    fid, _, _, _, _, signed = CREDIT_CLIENT
    return {fid: signed}


# The users who receive what a till sends to the centre ("联系中心"): the store manager, in the
# user-list document the back office keeps as the tenant resource "中心留言接收员".
CENTRE_RECEIVERS = ["8001"]


def centre_receivers(people):
    rows = "".join(f"<APP_USER><APP_USER_NUM>{num}</APP_USER_NUM><BOOK_CODE>{BOOK}</BOOK_CODE>"
                   f"<APP_USER_CODE>{code}</APP_USER_CODE><APP_USER_NAME>{name}</APP_USER_NAME>"
                   "<APP_USER_STATE_CODE>1</APP_USER_STATE_CODE>"
                   "<APP_USER_STATE_NAME>正常</APP_USER_STATE_NAME></APP_USER>"
                   for num, code, name, _, _, _ in people if code in CENTRE_RECEIVERS)
    return '<?xml version="1.0" encoding="GBK"?>\n<APP_USER_LIST>' + rows + "</APP_USER_LIST>"


def fee_items():
    rows = "".join(f"<FeeItem><FeeItemCode>{code}</FeeItemCode><FeeItemName>{name}</FeeItemName>"
                   f"<FeeItemInOutFlag>{'-1' if income else '0'}</FeeItemInOutFlag>"
                   f"<FeeItemEnable>-1</FeeItemEnable></FeeItem>"
                   for code, name, income in FEE_ITEMS)
    return '<?xml version="1.0" encoding="GBK"?>\n<FeeItems>' + rows + "</FeeItems>"


# The coupon programme: a two-yuan cash coupon type and three coupons of it the centre has issued
# ("90" and 16 digits is a coupon code), each good once.
COUPONS = ["9000000000000201", "9000000000000202", "9000000000000203"]


# The coupons of the outside platforms the branch takes (its resource "第三方电子券"): two Meituan
# vouchers of ten yuan, each good once, mapped to the tenant's own coupon type of that name.
PLATFORMS = "美团,抖音"
PLATFORM_COUPON_TYPE = ("美团代金券", "MT10", 10)
PLATFORM_COUPONS = ["MT0000000001", "MT0000000002"]


def coupon_types():
    def coupon(name, code, value):
        return (f"<消费券><消费券名称>{name}</消费券名称><消费券代码>{code}</消费券代码>"
                "<是否启用>-1</是否启用><消费券应用分类>现金券</消费券应用分类>"
                f"<消费券面值>{value}</消费券面值><全部商品>-1</全部商品></消费券>")
    return ('<?xml version="1.0" encoding="GBK"?>\n<消费券参数>' + coupon("演示两元券", "YS2", 2)
            + coupon(*PLATFORM_COUPON_TYPE) + "</消费券参数>")


def platform_coupons():
    name, _, value = PLATFORM_COUPON_TYPE
    return [{"code": code, "platform": "美团", "ticketType": name, "ticketValue": value,
             "ticketValidDateMs": TO_MS} for code in PLATFORM_COUPONS]


def coupons():
    state = {"stateCode": 1, "stateName": "启用"}
    effect = [{"ticketSendDetailPrintNum": code, "ticketSendDetailType": "演示两元券",
               "ticketSendDetailValue": 2, "ticketSendDetailUuid": f"U-DEMO-{n + 1}", "state": state}
              for n, code in enumerate(COUPONS)]
    centre = [{"printNum": code, "type": "演示两元券", "value": 2, "uuid": f"U-DEMO-{n + 1}",
               "stateCode": 1, "stateName": "启用", "validDateMs": TO_MS}
              for n, code in enumerate(COUPONS)]
    return effect, centre


# The times cards (次卡) of the member centre: a water card of ten bottles sold at the till, and
# the card 张晓明 holds (eight bottles left; "55" and 13 digits is a times-card code the sale
# screen's input box opens at once).
WATER_ITEMS = [76, 77, 78]  # 纯净水550ml, 矿泉水550ml, 矿泉水1.5L
TIMES_CARD_CODE = "550000000000001"


def times_cards():
    goods = {"itemNums": lst(WATER_ITEMS),
             "itemExchangeable": lst([{"itemNum": num} for num in WATER_ITEMS])}
    types = [dict({"id": "XT01", "bookCode": BOOK, "name": "饮用水十次卡", "enable": True,
                   "allowOfflinePurchase": True, "sellPrice": 15.00, "exchangeTime": 10,
                   "dayExchangeTimeLimit": -1, "singleExchangeMinimumTime": 0, "validDay": 365,
                   "channel": lst(["OFFLINE"])}, **goods)]
    customer, _, phone = MEMBERS[0][:3]
    cards = [dict({"cardId": "XC-DEMO-1", "customerId": str(customer), "phone": phone,
                   "cardTypeId": "XT01", "cardTypeName": "饮用水十次卡",
                   "cardPrintedNum": TIMES_CARD_CODE, "cardPhysicalNum": TIMES_CARD_CODE,
                   "stateCode": 1, "stateName": "可用", "purchaseTime": date(),
                   "expireTime": date(TO_MS), "initTime": 10, "balanceTime": 8,
                   "exchangeDayTime": 0, "dayExchangeTimeLimit": -1,
                   "singleExchangeMinimumTime": 0, "sellPrice": 15.00}, **goods)]
    return types, cards


# The branch's price-tag formats (printed on the till's own template) and a source document of
# "按单据打印价签": an audited price adjustment of the branch with three snacks. It carries no
# audit time: the demo centre gives it the time it starts, so that "当天" lists it.
PRICE_TAG_FORMATS = ["门店标准价签", "门店促销价签"]
ADJUSTED_ITEMS = [1, 2, 3]


def price_tag_formats():
    tags = "".join(f'<PriceTag Name="{name}"><BranchNums>{BRANCH}</BranchNums></PriceTag>'
                   for name in PRICE_TAG_FORMATS)
    return '<?xml version="1.0" encoding="GBK"?>\n<PriceTags>' + tags + "</PriceTags>"


def price_adjustments():
    lines = [{"priceAdjustmentFid": "TJ0001", "adjustmentDetailNum": n + 1, "itemNum": num,
              "adjustmentDetailOriRegularPrice": price_of(num),
              "adjustmentDetailRegularPrice": price_of(num)}
             for n, num in enumerate(ADJUSTED_ITEMS)]
    return [{"priceAdjustmentFid": "TJ0001", "systemBookCode": BOOK, "branchNum": BRANCH,
             "state": {"stateCode": 3, "stateName": "已审核"}, "priceAdjustmentMemo": "演示调价单",
             "priceAdjustmentCreator": "店长", "priceAdjustmentAuditor": "店长",
             "priceAdjustmentAppliedBranch": str(BRANCH), "priceAdjustmentPriceFlag": True,
             "priceAdjustmentDetails": lst(lines)}]


def inventories(records):
    """The stock of the branch's storehouse: every item, a fixed amount each (kilograms for the
    weighed ones), valued at 70 % of its price."""
    rows = []
    lots = {name: made_lots for _, name, _, _, made_lots in LOT_ITEMS}
    for item in records:
        num = item["itemNum"]
        amount = float((num * 7) % 60 + 5) if not item["itemWeightFlag"] else round(((num * 13) % 40 + 10) / 2, 1)
        cost = round(item["itemRegularPrice"] * 0.7, 2)
        # an item stocked by lot: its stock is its lots'
        lines = [{"storehouseNum": 1, "itemNum": num, "itemMatrixNum": 0, "inventoryLnDetailNum": n + 1,
                  "inventoryLnDetailLotNumber": lot, "inventoryLnDetailProducingDate": date(made),
                  "inventoryLnDetailAmount": held, "inventoryLnDetailInitAmount": held,
                  "inventoryLnDetailCostPrice": cost, "inventoryLnDetailDate": date(made)}
                 for n, (lot, made, held) in enumerate(lots.get(item["itemName"], []))]
        if lines:
            amount = sum(line["inventoryLnDetailAmount"] for line in lines)
        rows.append({"systemBookCode": BOOK, "branchNum": BRANCH, "storehouseNum": 1, "itemNum": num,
                     "inventoryAmount": amount,
                     "inventoryMoney": round(amount * item["itemRegularPrice"] * 0.7, 2),
                     "inventoryLnDetails": lst(lines), "inventoryBatchDetails": lst([]),
                     "inventoryMatrixs": lst([])})
    return rows


# The message board: three messages of the store manager to the store's users (each user's copy
# in the inbox, unread). No time of their own: the demo centre dates them at its start, so that
# the message centre's month holds them.
MESSAGES = [("MB-DEMO-1", "本周促销安排", "周五起腰果特价 30.00，请提前检查价签。", True),
            ("MB-DEMO-2", "交班提醒", "交班前请清点钱箱并打印交班报表。", False),
            ("MB-DEMO-3", "次卡上新", "饮用水十次卡已上架：15.00 元兑换十瓶。", False)]


def messages(people):
    out = []
    for message_id, subject, content, top in MESSAGES:
        copies = [{"messageBoardId": message_id, "messageBoardDetailNum": n + 1, "appUserNum": num,
                   "messageReceiver": name, "messageReceiverBranch": BRANCH, "messageCategory": "NORMAL"}
                  for n, (num, _, name, *_rest) in enumerate(people)]
        out.append({"messageBoardId": message_id, "systemBookCode": BOOK, "branchNum": BRANCH,
                    "appUserNum": 3, "messageBoardSender": "店长", "messageBoardSubject": subject,
                    "messageBoardContent": content, "messageBoardTopTag": top,
                    "messageBoardDetails": lst(copies)})
    return out


# The reason lists a cashier chooses from: a returned line's reason (CancelItemNeedNote asks for
# one), a gift's, a revoked card's, the quick notes and the reasons of an internal request. The
# last return reason is switched off and not offered.
RETURN_REASONS = [("质量问题", True), ("顾客不想要了", True), ("价格有误", True), ("包装破损", False)]
PRESENT_REASONS = ["促销赠品", "顾客投诉补偿"]
REVOKE_REASONS = ["顾客退卡", "卡片损坏"]
QUICK_NOTES = ["打包", "顾客自提", "发票待开"]
INNER_REASONS = [("R01", "补货"), ("R02", "新品试销")]


def reason_documents():
    def doc(root, rows):
        return f'<?xml version="1.0" encoding="GBK"?>\n<{root}>' + "".join(rows) + f"</{root}>"

    def reasons(items):
        return [f'<PosReason ReasonName="{name}" Enable="{"-1" if on else "0"}"/>' for name, on in items]

    return [("前台退货原因", doc("PosReasons", reasons(RETURN_REASONS))),
            ("前台赠送原因", doc("PosReasons", reasons((name, True) for name in PRESENT_REASONS))),
            ("前台退卡原因", doc("PosReasons", reasons((name, True) for name in REVOKE_REASONS))),
            ("前台快捷备注", doc("PosNotes", [f'<PosNote Note="{note}" Enable="-1"/>' for note in QUICK_NOTES])),
            ("内部申请单原因参数", doc("InnerOrderReasons", [
                f'<InnerOrderReason InnerOrderReasonName="{name}" InnerOrderReasonCode="{code}" Enable="-1"/>'
                for code, name in INNER_REASONS]))]


# Goods a member takes for points (积分兑换), and the store's prize activity (兑奖): a bottle of
# 矿泉水550ml brings a 纯净水550ml for 1.00 more, one a time, a hundred in all.
POINT_GOODS = [("JF01", 76, 100), ("JF02", 1, 300)]


def point_goods(records):
    names = {item["itemNum"]: item["itemName"] for item in records}
    return [{"systemBookCode": BOOK, "pointConvertNum": code, "pointConvertName": names[num],
             "pointConvertValue": points, "pointConvertItemNum": num, "pointConvertItemGradeNum": 0,
             "nameIsItemName": True, "pointConvertItemName": names[num]}
            for code, num, points in POINT_GOODS]


# The point exchange's purchase page ("积分换购"): an audited activity of every day whose goods
# cost points and money (a bag of crisps for 100 points and 2.00; a bottle of water for 50 points
# and 1.00, 200 bottles in all and 2 a member), so the purchase's payment can be walked.
POINT_PURCHASE = [(1, 1, 100, 2.00, 0, 0), (2, 76, 50, 1.00, 200, 2)]


def point_orders(records):
    items = {item["itemNum"]: item for item in records}
    fid = "JFHG0001"
    details = [{"pointOrderFid": fid, "pointOrderDetailNum": n, "itemNum": num, "itemGradeNum": 0,
                "pointOrderDetailItemCode": items[num]["itemCode"],
                "pointOrderDetailItemName": items[num]["itemName"],
                "pointOrderDetailItemSpec": "", "pointOrderDetailItemUnit": items[num].get("itemUnit", ""),
                "pointOrderDetailPoint": points, "pointOrderDetailAmount": 1, "pointOrderDetailMoney": money,
                "pointOrderDetailTotalAmount": total, "pointOrderDetailOneAmount": one}
               for n, num, points, money, total, one in POINT_PURCHASE]
    return [{"pointOrderFid": fid, "systemBookCode": BOOK, "branchNum": HEAD, "pointOrderName": "积分换购",
             "pointOrderStart": date(FROM_MS), "pointOrderEnd": date(TO_MS),
             "pointOrderAppliedBranch": str(BRANCH), "pointOrderAppliedBranchNums": str(BRANCH),
             "pointOrderCreator": "店长", "pointOrderCreateTime": date(), "pointOrderAuditor": "店长",
             "pointOrderAuditTime": date(), "pointOrderMemo": "", "pointOrderWeek": "",
             "pointOrderType": "ITEM", "exceptBranch": False, "state": STATE,
             "pointOrderDetails": lst(details)}]


def prize_activities():
    return [{"posExchangeNo": "DJ0001", "systemBookCode": BOOK, "branchNum": BRANCH,
             "posExchangeName": "空瓶换购", "exchangeDateFrom": date(FROM_MS), "exchangeDateTo": date(TO_MS),
             "details": lst([{"posExchangeNo": "DJ0001", "posExchangeDetailNum": 1, "itemNum": 77,
                              "itemGradeNum": 0, "exchangeItemNum": 76, "exchangeAddMoney": 1.00,
                              "exchangeOneNum": 1, "exchangeAllNum": 100}])}]


# --- second-screen pictures -----------------------------------------------------------------
# Three advertising pictures of the customer screen, drawn here (a gradient with a pattern of
# its own each) and served by the demo centre from demo/pictures at "/images/<file>".
SCREEN_PICTURES = [("AD001", (230, 120, 30), "stripes"), ("AD002", (40, 160, 90), "dots"),
                   ("AD003", (40, 100, 200), "checks")]
PICTURE_SIZE = (640, 360)


def png(width, height, pixel):
    """A truecolour PNG of `pixel(x, y)` -> (r, g, b)."""
    rows = b"".join(b"\0" + bytes(c for x in range(width) for c in pixel(x, y)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9))
            + chunk(b"IEND", b""))


def screen_picture(colour, pattern):
    width, height = PICTURE_SIZE

    def pixel(x, y):
        shade = 0.55 + 0.45 * x / width
        if pattern == "stripes":
            light = (x + y) // 40 % 2 == 0
        elif pattern == "dots":
            light = (x % 80 - 40) ** 2 + (y % 80 - 40) ** 2 < 22 ** 2
        else:
            light = (x // 60 + y // 60) % 2 == 0
        base = tuple(int(c * shade) for c in colour)
        return tuple(min(255, c + 70) for c in base) if light else base
    return png(width, height, pixel)


def screen_pictures():
    folder = os.path.join(OUT, "pictures")
    os.makedirs(folder, exist_ok=True)
    records = []
    for order, (image_id, colour, pattern) in enumerate(SCREEN_PICTURES, 1):
        data = screen_picture(colour, pattern)
        with open(os.path.join(folder, image_id + ".png"), "wb") as out:
            out.write(data)
        width, height = PICTURE_SIZE
        # every day from 2025 on, all day long
        records.append({"systemImageId": image_id, "systemBookCode": BOOK, "systemImageType": ".png",
                        "systemImageKind": "AD", "systemImageOrder": order,
                        "systemImageUrl": "/images/" + image_id + ".png",
                        "systemImageWidth": width, "systemImageHeight": height,
                        "systemImageRegion": 0, "systemImageStartDate": date(FROM_MS),
                        "systemImageEndDate": date(TO_MS), "systemImageStartTime": date(EDIT_MS),
                        "systemImageEndTime": date(EDIT_MS + DAY_MS - 1000), "systemImageWeek": "1111111"})
    return records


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
         "branchPhone": "000-00000000", "posShiftEnableOnlineCash": True}])
    # The store hands its counted cash over at the shift close by an online payment (the
    # branch's settings the till downloads with the branch extension).
    write("branchMatrix", {"systemBookCode": BOOK, "branchNum": BRANCH, "posShiftEnableOnlineCash": True})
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
    write("messageBoards", messages(people))
    write("posItems", records)
    write("pointConvertParams", point_goods(records))
    write("exchangeActivities", prize_activities())
    write("pointOrders", point_orders(records))
    write("storeMatrixs", matrices)
    write("inventories", inventories(records))
    heads, details, quantities, moneys = promotions()
    write("policyPromotions", heads)
    write("policyPromotionDetails", details)
    write("policyPromotionQuantities", quantities)
    write("policyPromotionMoneys", moneys)
    label_heads, label_items, label_branch_items = labels()
    write("itemLabels", label_heads)
    write("itemLabelItems", label_items)
    write("itemLabelBranchItems", label_branch_items)
    write("branchResources", [{"systemBookCode": BOOK, "branchNum": BRANCH,
                                "branchResourceName": "触摸屏界面布局",
                                "branchResourceParam": touch_layout()},
                               {"systemBookCode": BOOK, "branchNum": BRANCH,
                                "branchResourceName": "价签参数",
                                "branchResourceParam": price_tag_formats()},
                               {"systemBookCode": BOOK, "branchNum": BRANCH,
                                "branchResourceName": "第三方电子券", "branchResourceParam": PLATFORMS}])
    write("platformCoupons", platform_coupons())
    write("priceAdjustments", price_adjustments())
    write("systemImages", screen_pictures())
    write("bookResources", [
        {"systemBookCode": BOOK, "bookResourceName": "商品类别", "bookResourceParam": category_doc()},
        {"systemBookCode": BOOK, "bookResourceName": "零售前台销售参数",
         "bookResourceParam": sale_params()},
        {"systemBookCode": BOOK, "bookResourceName": "商品项目参数", "bookResourceParam": item_params()},
        {"systemBookCode": BOOK, "bookResourceName": "零售支付方式参数",
         "bookResourceParam": payment_types()},
        {"systemBookCode": BOOK, "bookResourceName": "支付聚合", "bookResourceParam": allpay_param()},
        {"systemBookCode": BOOK, "bookResourceName": "消费卡参数", "bookResourceParam": card_params()},
        {"systemBookCode": BOOK, "bookResourceName": "消费卡类型", "bookResourceParam": card_types()},
        {"systemBookCode": BOOK, "bookResourceName": "CRM会员参数", "bookResourceParam": json.dumps({"cardBranchShare": True})},
        {"systemBookCode": BOOK, "bookResourceName": "费用项目", "bookResourceParam": fee_items()},
        {"systemBookCode": BOOK, "bookResourceName": "消费券参数", "bookResourceParam": coupon_types()},
        {"systemBookCode": BOOK, "bookResourceName": "中心留言接收员",
         "bookResourceParam": centre_receivers(people)}]
        + [{"systemBookCode": BOOK, "bookResourceName": name, "bookResourceParam": text}
           for name, text in reason_documents()])
    effect_tickets, centre_tickets = coupons()
    write("effectTickets", effect_tickets)
    write("centreTickets", centre_tickets)
    write("employees", employees())
    write("posClients", clients())
    write("unClearData", unsettled_credit())
    write("allpayParam", {"AppID": ALLPAY_APP_ID, "Secret": ALLPAY_SECRET, "levelSign": False})
    write("omsOrders", oms_orders())
    # the sale screen's new-order reminder
    write("orderCounts", {"newOrderCount": 1, "refundOrderCount": 0, "exceptionOrderCount": 0,
                          "selfOrderCount": 1})
    write("members", members())
    # the card service's point balance of each member card, the points its card holds
    write("cardPointBalances", {str(num): points for _, _, _, _, points, num, _, _ in MEMBERS})
    exchange_types, exchange_cards = times_cards()
    write("exchangeCardTypes", exchange_types)
    write("exchangeCards", exchange_cards)
    write("customerLevels", [{"levelId": level, "name": name, "rank": rank} for level, name, rank in LEVELS])
    write("vipLevelOfflines", vip_levels())
    write("pointRules", point_rules())
    write("crmConfig", {"pointRule": {"pointValue": POINTS_PER_YUAN, "moneyValue": 1.0}})
    write("qzqzCards", ZINNOW_CARDS)
    # the demo's online-order signing key (the till's OmsSigningKey setting must match it)
    write("omsParam", {"key": "00112233445566778899aabbccddeeff"})
    # the tenant's proxy: the tenant's signing key (the till's TillSigningKey must match it) and
    # its server set, every server the demo centre itself ("{centre}": the address the till
    # called; the business server is named by its host, as a tenant's is on port 30000)
    write("tenantProxy", {
        "signingKey": "5a0c3e1f7b9d2846a1c3e5f7092b4d6f",
        "systemBookProxy": {
            "bookProxyId": "1", "bookProxyName": "演示中心",
            "bookProxyRemoteServer": "{centreHost}",
            "bookProxyPosPort": "{centrePort}",
            "bookProxySynchRemoteServer": "{centre}", "bookProxyCardRemoteServer": "{centre}",
            "bookProxyPayServer": "{centre}", "bookProxyMinipayServer": "{centre}",
            "bookProxyPosGatewayUrl": "http://{centre}/meadow-pos-gateway",
            "bookProxyMeadowGatewayUrl": "http://{centre}",
            "bookProxyUpdateServer": "{centreHost}", "bookProxyUpdatePortStart": "{centrePort}",
            "bookProxyUpdatePortEnd": "{centrePort}", "bookProxyUpdateChannel": "POS_DEMO",
            "bookProxyDeployEnvironment": "", "bookProxyDebug": "", "bookProxyPayHide": "",
            "bookProxyPayHideBranchs": ""},
        "saleInfo": None, "payImageUrl": None, "userCenterClientUrl": None})
    # the terminal id stays empty: fakecenter --demo fills in the computer it runs on
    write("posMachines", [{"systemBookCode": BOOK, "branchNum": BRANCH, "posMachineNum": 1,
                           "posMachineName": "收银机1", "storehouseNum": 1,
                           "posMachineSequence": 1, "posMachineEnabled": True,
                           "posMachineTerminalId": ""}])
    with open(os.path.join(HERE, "demo", "README.txt"), "w", encoding="utf-8") as out:
        out.write("演示租户 1001，门店 1 \"演示门店\"。用户（编码/密码）：\n")
        for _, code, name, password, _, _ in people:
            out.write(f"  {code} / {password}  {name}\n")
        out.write("会员（手机号，卡号，余额）：\n")
        for _, name, phone, _, _, _, printed, balance in MEMBERS:
            out.write(f"  {phone}  {name}  {printed}  {balance:.2f}\n")
        out.write(f"次卡：{TIMES_CARD_CODE}（张晓明，饮用水十次卡，余 8 次）\n")
        out.write(f"积分：会员每消费 1 元积 {POINT_RULE['ruleValue']} 分；积分消费 {POINTS_PER_YUAN} 分抵 1 元\n")
        for card in ZINNOW_CARDS:
            out.write(f"Zinnow储值卡：付款码 {card['code']}（卡 {card['id']}，余额 {card['balance']:.2f}）\n")
        out.write("付款码：微信支付 134567890123456789，支付宝 287654321098765432\n")
        out.write("在线订单：自提 me100001，配送 we200002\n")
        out.write("消费券（演示两元券）：" + "，".join(COUPONS) + "\n")
        out.write(f"美团券（{PLATFORM_COUPON_TYPE[0]}，{PLATFORM_COUPON_TYPE[2]} 元）：" + "，".join(PLATFORM_COUPONS) + "\n")
        out.write(f"续卡费 {CARD_TYPES[0][5]:.2f}，换卡费 {CARD_TYPES[0][6]:.2f}（{CARD_TYPES[0][1]}）\n")
        names = {item["itemNum"]: item["itemName"] for item in records}
        out.write("积分换购（其他 → 积分兑换）：" + "，".join(f"{names[num]} {points} 分 + {money:.2f} 元"
                                                     for _, num, points, money, _, _ in POINT_PURCHASE) + "\n")
        fid, code, name, phone, limit, signed = CREDIT_CLIENT
        out.write(f"签单客户（其他 → 选择客户）：{name}（{code}，{phone}），信用额度 {limit:.2f}，累计签单 {signed:.2f}\n")
        for item_type, made_name, _, parts, made_lots in LOT_ITEMS:
            out.write(f"组合拆分（其他 → 组合拆分，{'组合' if item_type == 6 else '拆分'}，手工指定批次）：{made_name}"
                      " = " + " + ".join(f"{names[part]} × {amount}" for part, amount in parts)
                      + "；批次 " + "，".join(f"{lot}（{held:.0f}）" for lot, _, held in made_lots) + "\n")
        out.write("条码（名称，单价）：\n")
        for barcode, name, price in listing[:40]:
            out.write(f"  {barcode}  {name}  {price:.2f}\n")


if __name__ == "__main__":
    main()
