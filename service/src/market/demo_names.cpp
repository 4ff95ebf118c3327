/*
 * Holds fixed word tables and hands them out as spans over static constants, so callers may keep
 * the views without copying. The first table lists complete stocks; the other three supply a first
 * half of a name, a second half and a theme to be drawn by index. Order matters as much as
 * content: moving an entry changes what a given random index picks.
 */
#include "market/demo_names.h"

namespace market {

namespace {

// The default stock pool, the built-in strong list and the list examples of the client.
constexpr NamedDemoStock kNamed[] = {
    {"000001.SZ", "平安银行", "银行", 0},
    {"000002.SZ", "万科A", "房地产", 0},
    {"000010.SZ", "美丽生态", "国企改革", 0},
    {"000607.SZ", "华媒控股", "RWA（真实世界资产）", 0},
    {"300059.SZ", "东方财富", "互联网金融", 20100319},
    {"600036.SH", "招商银行", "银行", 0},
    {"600111.SH", "北方稀土", "稀土永磁", 0},
    {"600606.SH", "绿地控股", "房地产", 0},
    {"600962.SH", "国投中鲁", "并购重组", 0},
    {"601696.SH", "中银证券", "券商", 20200226},
    {"603093.SH", "南华期货", "稳定币", 20190830},
    {"603778.SH", "国晟科技", "光伏", 20160816},
    {"605122.SH", "四方新材", "新型城镇化", 20210310},
    {"605399.SH", "晨光新材", "有机硅", 20200804},
    {"605599.SH", "菜百股份", "黄金珠宝", 20210909},
};

// With 40 heads and 30 tails there are 1200 different pairs, and demo_universe takes that product
// as its ceiling on names. A repeated entry would make the ceiling unreachable.
constexpr std::string_view kHeads[] = {
    "华新", "金岳", "远航", "宏达", "鼎盛", "瑞丰", "天元", "恒通", "中科", "海纳",
    "嘉禾", "长青", "博远", "凯盛", "泰和", "永安", "兴业", "安泰", "润泽", "明阳",
    "星辰", "联创", "广宇", "新源", "东晟", "南风", "北辰", "西岭", "蓝海", "青松",
    "金桥", "银河", "万德", "百川", "千禾", "正元", "信达", "汇通", "承德", "九州",
};

constexpr std::string_view kTails[] = {
    "科技", "股份", "电子", "医药", "材料", "能源", "制造", "智能", "生物", "环保",
    "食品", "机械", "通信", "化工", "电气", "物流", "文化", "农业", "矿业", "精工",
    "软件", "新材", "光电", "控股", "实业", "传媒", "装备", "药业", "网络", "汽车",
};

// Drawn for stocks that come without a theme of their own.
constexpr std::string_view kConcepts[] = {
    "人工智能", "新能源车", "光伏",     "储能",     "半导体",   "创新药",   "消费电子",
    "机器人",   "数据要素", "低空经济", "国企改革", "并购重组", "军工",     "白酒",
    "医疗器械", "算力",     "锂电池",   "风电",     "跨境电商", "农业种植",
};

}  // namespace

std::span<const NamedDemoStock> named_demo_stocks() { return kNamed; }
std::span<const std::string_view> name_heads() { return kHeads; }
std::span<const std::string_view> name_tails() { return kTails; }
std::span<const std::string_view> demo_concepts() { return kConcepts; }

}  // namespace market
